#pragma once
// The view's search options, kept per source type. For now they hold their defaults and are
// neither read nor written; the find dialog brings their settings.

#include <string>

struct FindSettings {
    void Load(const std::string& typeName) { (void)typeName; }
    void Save(const std::string& typeName) const { (void)typeName; }
};
