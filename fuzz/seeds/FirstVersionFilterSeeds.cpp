#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include <string>

// First-version filter files with every element, flag, chain and value form.
FUZZ_SEEDS(first_version_filter)
{
    const char* const files[] = {
        "<?xml version=\"1.0\"?>\n<FilterDoc>\n <FilterSet desc='Calls %id%' expanded='Yes'>\n"
        "  <FilterExp2 columnName='Message' text='Timeout' enabled='Yes'/>\n"
        "  <FilterExp2 columnName='Thread Id' text='%my var%' matchcase='Yes' exclusive='Yes'/>\n"
        " </FilterSet>\n</FilterDoc>\n",
        "<FilterDoc><FilterSet desc='chain'><FilterExp column='4' text='a.b' matchwholeword='y'>"
        "<FilterExp2 column='5' text='C++' regexp='y' enabled='n'/><FilterExp column='7' text='x'/>"
        "</FilterExp></FilterSet><FilterDoc><FilterSet desc='nested'/></FilterDoc></FilterDoc>",
        "<FilterDoc><FilterSet><FilterExp2 columnName='Message' text='say \"hi\" \\n' exclusive='y' "
        "enabled='n'/><FilterExp2 columnName='Message' text='50%' exclusive='y'/></FilterSet></FilterDoc>",
        "<FilterDoc><FilterSet><FilterExp2 column='99' text='android' /><FilterExp2 columnName='Message' "
        "text='x' matchcase='y'/></FilterSet></FilterDoc>",
    };
    int n = 0;
    for (const char* file : files)
        fuzzseeds::WriteSeed(folder / ("filters" + std::to_string(n++) + ".Flt.xml"), std::string(file));
}
