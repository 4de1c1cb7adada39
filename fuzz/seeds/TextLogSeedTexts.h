// Profile texts shared by the text-log seed writers.
#pragma once

#include <string>

namespace fuzzseeds {

inline const std::string kTypicalProfile =
    "<?xml version=\"1.0\"?>\n<TextLogProfiles>\n"
    "   <Profile logSourceName='App' extension='log' textLineEndings='2'>\n"
    "      <Field name='Time' parsingMethod='Date/Time' parsingFormat='%Y-%m-%d %H:%M:%S'/>\n"
    "      <Field name='Level' parsingMethod='Enclosure'/>\n"
    "      <Field name='Thread' parsingMethod='Delimited' parsingDelimiter=','/>\n"
    "      <Field name='Message' parsingMethod='Delimited' parsingDelimiter='&#10;'/>\n"
    "   </Profile>\n</TextLogProfiles>";

inline const std::string kEveryMethodProfile =
    "<TextLogProfiles><Profile logSourceName='Every' textLineEndings='1' ignoreFirstNLines='0'>"
    "<Field name='a' parsingMethod='Delimited' parsingDelimiter=','/>"
    "<Field name='b' parsingMethod='Delimited' parsingDelimiter=',' outputExclude='yes'/>"
    "<Field name='c' parsingMethod='Enclosure' parsingStartTag='[' parsingEndTag=']'/>"
    "<Field name='d' parsingMethod='Fixed Width' parsingWidth='6'/>"
    "<Field name='e' parsingMethod='Date/Time' parsingFormat='%H:%M' outputFormat='%H.%M'/>"
    "<Field name='f' parsingMethod='Integer' parsingBase='0'/>"
    "<Field name='g' parsingMethod='Real'/>"
    "<Field name='h' parsingMethod='Regular Expression' parsingFormat='id=(\\d+)' outputFormat='$1'/>"
    "<Field name='i' parsingMethod='Unknown'/>"
    "<Field name='Message' parsingMethod='Delimited' parsingDelimiter='&#10;'/>"
    "</Profile></TextLogProfiles>";

} // namespace fuzzseeds
