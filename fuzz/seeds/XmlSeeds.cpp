#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "core/XmlNode.h"

#include <sstream>

// Documents of the forms the program's files use, written by the XML writer, and a few by hand
// for the forms it does not write.
FUZZ_SEEDS(xml)
{
    using fuzzseeds::WriteSeed;
    XmlNode group("FilterGroup");
    group.AddAttribute("label", "Errors & <warnings>");
    group.AddAttribute("collapsed", "false");
    XmlNode& filter = group.AddChild("Filter");
    filter.AddAttribute("label", "it's");
    filter.text = "$Message contains \"a\nb\" OR $Level == 2";
    group.AddChild("Filter").text = "x [CDATA[ y";
    std::ostringstream written;
    written << "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n";
    group.Write(written, true, 0);
    WriteSeed(folder / "group.xml", written.str());
    WriteSeed(folder / "cdata.xml", std::string("<a>before[CDATA[<in> &amp; ]]>after<b/>tail</a>"));
    WriteSeed(folder / "references.xml",
              std::string("<!-- c --><a x=\"&#x41;&#66;&lt;&gt;&amp;&apos;&quot;\">&#233; &#x20AC;</a>"));
    WriteSeed(folder / "doctype.xml", std::string("<!DOCTYPE><r><s t='1'/><s t='2'>text</s></r>"));
}
