#pragma once
// The handler of one XML element while a document is read (see XmlReader). The reader calls
// it for each attribute, each text run and each child element; a handler accepts only what it
// overrides, and anything it refuses stops the read with an XmlParserError.
// The texts are valid only during the call. The virtual slot order is shared with plug-in
// libraries and must not change.
//
// Handlers are owned and destroyed as their own types, never through this interface.

class XmlElement {
public:
    // True when the attribute was taken.
    virtual bool OnAttribute(const char* name, const char* value) { return false; }
    // True when the text was taken.
    virtual bool OnText(const char* text) { return false; }
    // The handler of the child element, or null when this element has no such child.
    virtual XmlElement* OnChildElement(const char* name) { return nullptr; }

protected:
    ~XmlElement() = default;
};
