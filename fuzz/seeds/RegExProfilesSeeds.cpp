#include "../SeedRegistry.h"
#include "SeedFiles.h"

// "RegExProfiles.xml" files: three entry types with groups, and odd colours and names; plain
// expressions over lines that hold each other's words.
FUZZ_SEEDS(regex_profiles)
{
    fuzzseeds::WriteSeed(folder / "three.xml",
                         std::string("<?xml version=\"1.0\"?>\n<RegExProfilesDoc>\n"
                                     "   <RegExProfile label='Error' color='#ff0000' regEx='ERROR ([^&#10;]*)&#10;'/>\n"
                                     "   <RegExProfile label='Warning' color='#c0c000' regEx='WARN (\\w+) (.*)'/>\n"
                                     "   <RegExProfile label='Any' color='#0000c0' regEx='^[^&#10;]*&#10;'/>\n"
                                     "</RegExProfilesDoc>\nERROR disk full\nWARN io slow\nINFO fine\n"));
    fuzzseeds::WriteSeed(folder / "odd.xml",
                         std::string("<regexprofilesdoc><REGEXPROFILE LABEL='a&amp;b' COLOR='ff0000' other='x' "
                                     "regex='(a|b)*c'/></regexprofilesdoc>abcabc"));
    fuzzseeds::WriteSeed(folder / "plain.xml",
                         std::string("<RegExProfilesDoc>\n"
                                     "   <RegExProfile label='Error' regEx='\\[ERROR\\] [^\\n]*\\n'/>\n"
                                     "   <RegExProfile label='Info' regEx='\\[INFO \\] [^\\r\\n]+\\r'/>\n"
                                     "   <RegExProfile label='Id' regEx='id=[^ \\n]* '/>\n"
                                     "</RegExProfilesDoc>\n[INFO ] a [ERROR] id=4 b\r\n[ERROR] [INFO ] id= \n"
                                     "[ERROR] \xC3\xA9\r\n[INFO ] cut"));
}
