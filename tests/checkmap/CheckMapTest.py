#!/usr/bin/env python3
"""scripts/check-map against a small tree of four libraries: the tree as made passes, and each
fault planted in it is named. Run by CTest (label checkmap)."""

import importlib.machinery
import importlib.util
import os
import random
import subprocess
import sys
import tempfile
import unittest

CHECK_MAP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-map")

MAP = """# Architecture

```deps
# folder [wx]: the folders it uses
platform:
core:             platform
formats:          core
view [wx]:        formats core
```
"""

TREE = {
    "ARCHITECTURE.md": MAP,
    "cmake/Varnex.cmake": """
function(varnex_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(varnex_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(exe test_${folder})
  add_executable(${exe} main.cpp)
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gmock_main)
endfunction()
""",
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(Planted LANGUAGES CXX)
include(cmake/Varnex.cmake)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
foreach(folder platform core formats view)
  add_subdirectory(${folder})
endforeach()
add_subdirectory(tests)
""",
    "platform/CMakeLists.txt": "varnex_library(varnex_platform DEPS Threads::Threads ${CMAKE_DL_LIBS})\n",
    "platform/Platform.h": "#pragma once\n#include <cstdint>\n",
    "core/CMakeLists.txt": "varnex_library(varnex_core DEPS varnex_platform Boost::regex)\n",
    "core/Core.h": "#pragma once\n#include \"platform/Platform.h\"\n#include <boost/regex.hpp>\n#include <vector>\n",
    "formats/CMakeLists.txt": "varnex_library(varnex_formats DEPS varnex_core ZLIB::ZLIB)\n",
    "formats/Format.h": "#pragma once\n#include <core/Core.h>\n",
    "view/CMakeLists.txt": """file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
add_library(varnex_view STATIC ${sources})
target_link_libraries(varnex_view PUBLIC varnex_formats varnex_core ${wxWidgets_LIBRARIES})
""",
    "view/View.cpp": "#include \"formats/Format.h\"\n#include \"core/Core.h\"\n#include <wx/window.h>\n",
    "tests/CMakeLists.txt": "varnex_test(core DEPS varnex_core)\nvarnex_test(view DEPS varnex_view)\n",
    "tests/core/CoreTest.cpp": "#include \"core/Core.h\"\n",
}


def replace(path, old, new):
    def plant(files):
        assert old in files[path], (path, old)
        files[path] = files[path].replace(old, new, 1)
    return plant


def append(path, text):
    def plant(files):
        files[path] = files.get(path, "") + text
    return plant


def both(*plants):
    def plant(files):
        for p in plants:
            p(files)
    return plant


# Each fault, planted in the tree, and a text the check's report holds for it.
FAULTS = [
    ("a folder's second line in the map, the first one wrong",
     replace("ARCHITECTURE.md", "core:             platform\n", "core:             platform formats\ncore: platform\n"),
     "ARCHITECTURE.md:7: core: a second line for the folder (the first is line 6)"),
    ("a folder's line repeated as it is",
     replace("ARCHITECTURE.md", "formats:          core\n", "formats:          core\nformats: core\n"),
     "ARCHITECTURE.md:8: formats: a second line for the folder (the first is line 7)"),
    ("an include in angle brackets of a library that core does not link",
     append("core/Core.h", "#include <formats/Format.h>\n"),
     "core/Core.h:5: includes <formats/Format.h> of formats, which core does not link"),
    ("an include in angle brackets of the user interface in a library without wxWidgets",
     append("formats/Format.h", "#  include <view/View.h>\n"),
     "formats/Format.h:3: includes <view/View.h>"),
    ("a library linked in the top CMakeLists.txt",
     append("CMakeLists.txt", "target_link_libraries(varnex_core PUBLIC varnex_formats)\n"),
     "core: the build links formats (CMakeLists.txt:9), which the map leaves out"),
    ("a library linked in a CMake file of cmake/",
     append("cmake/Varnex.cmake", "target_link_libraries(varnex_platform INTERFACE varnex_core)\n"),
     "platform: the build links core (cmake/Varnex.cmake:"),
    ("a library linked in the tests' CMakeLists.txt",
     append("tests/CMakeLists.txt", "target_link_libraries(varnex_core PUBLIC varnex_formats)\n"),
     "core: the build links formats (tests/CMakeLists.txt:3)"),
    ("a library linked through a link property",
     append("core/CMakeLists.txt", "set_property(TARGET varnex_core APPEND PROPERTY INTERFACE_LINK_LIBRARIES varnex_formats)\n"),
     "core: the build links formats (core/CMakeLists.txt:2)"),
    ("a library linked through a target of the tests",
     both(append("tests/CMakeLists.txt", "add_library(shim INTERFACE)\ntarget_link_libraries(shim INTERFACE varnex_formats)\n"),
          replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex shim")),
     "core: the build links formats (tests/CMakeLists.txt:4)"),
    ("wx linked as wx::core",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex wx::core"),
     "core: the map's [wx] mark is missing, but the library links wxWidgets (wx::core"),
    ("wx linked as wxWidgets::wxWidgets",
     append("platform/CMakeLists.txt", "target_link_libraries(varnex_platform PRIVATE wxWidgets::wxWidgets)\n"),
     "platform: the map's [wx] mark is missing, but the library links wxWidgets (wxWidgets::wxWidgets"),
    ("wx linked through a variable that holds ${wxWidgets_LIBRARIES}",
     both(append("CMakeLists.txt", "set(ui_libraries ${wxWidgets_LIBRARIES})\n"),
          replace("formats/CMakeLists.txt", "ZLIB::ZLIB", "ZLIB::ZLIB ${ui_libraries}")),
     "formats: the map's [wx] mark is missing, but the library links wxWidgets (${wxWidgets_LIBRARIES}"),
    ("wx linked by its library's flag",
     append("formats/CMakeLists.txt", "target_link_options(varnex_formats PUBLIC -lwx_baseu-3.2)\n"),
     "formats: the map's [wx] mark is missing, but the library links wxWidgets (-lwx_baseu-3.2"),
    ("wx linked to every library from the top CMakeLists.txt",
     append("CMakeLists.txt", "link_libraries(${wxWidgets_LIBRARIES})\n"),
     "platform: the map's [wx] mark is missing"),
    ("wx linked by a function of the project",
     both(append("cmake/Varnex.cmake", "function(use_desktop target)\n  target_link_libraries(${target} PUBLIC wx::base)\nendfunction()\n"),
          append("core/CMakeLists.txt", "use_desktop(varnex_core)\n")),
     "core: the map's [wx] mark is missing, but the library links wxWidgets (wx::base"),
    ("wx linked through a target of the tests",
     both(append("tests/CMakeLists.txt", "add_library(desktop INTERFACE)\ntarget_link_libraries(desktop INTERFACE wx::core)\n"),
          append("core/CMakeLists.txt", "target_link_libraries(varnex_core PRIVATE desktop)\n")),
     "core: the map's [wx] mark is missing"),
    ("a library linked inside $<BUILD_INTERFACE:...>",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex $<BUILD_INTERFACE:varnex_formats>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library linked for one configuration",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex $<$<CONFIG:Debug>:varnex_formats>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library linked by its file",
     append("core/CMakeLists.txt", "target_link_libraries(varnex_core PRIVATE $<TARGET_FILE:varnex_formats>)\n"),
     "core: the build links formats (core/CMakeLists.txt:2)"),
    ("a library linked through $<LINK_ONLY:...>",
     append("core/CMakeLists.txt", "target_link_libraries(varnex_core INTERFACE \"$<LINK_ONLY:varnex_formats>\")\n"),
     "core: the build links formats (core/CMakeLists.txt:2)"),
    ("a library linked in the other branch of $<IF:...>",
     replace("core/CMakeLists.txt", "Boost::regex", "$<IF:$<CONFIG:Release>,Boost::regex,varnex_formats>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library linked inside nested expressions",
     replace("core/CMakeLists.txt", "Boost::regex",
             "Boost::regex $<$<AND:$<NOT:$<CONFIG:Release>>,$<BOOL:ON>>:$<BUILD_INTERFACE:$<LINK_ONLY:varnex_formats>>>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library in a list inside an expression, quoted",
     replace("core/CMakeLists.txt", "Boost::regex", "\"$<$<CONFIG:Debug>:Boost::regex;varnex_formats>\""),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library in a list inside an expression, through a variable",
     both(append("CMakeLists.txt", "set(extra \"$<BUILD_INTERFACE:ZLIB::ZLIB;varnex_formats>\")\n"),
          replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex ${extra}")),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library linked whole through $<LINK_LIBRARY:...>",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex $<LINK_LIBRARY:WHOLE_ARCHIVE,ZLIB::ZLIB,varnex_formats>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("wx linked inside an expression",
     replace("formats/CMakeLists.txt", "ZLIB::ZLIB", "ZLIB::ZLIB $<$<CONFIG:Debug>:$<BUILD_INTERFACE:wx::core>>"),
     "formats: the map's [wx] mark is missing, but the library links wxWidgets ($<$<CONFIG:Debug>:"),
    ("an include through ..",
     append("core/Core.h", "#include \"core/../formats/Format.h\"\n"),
     "core/Core.h:5: includes \"core/../formats/Format.h\" of formats, which core does not link"),
    ("an include in angle brackets through ..",
     append("formats/Format.h", "#include <core/../view/View.cpp>\n"),
     "formats/Format.h:3: includes <core/../view/View.cpp> of view"),
    ("an include beside the file, through ..",
     append("core/Core.h", "#include \"../formats/Format.h\"\n"),
     "core/Core.h:5: includes \"../formats/Format.h\" (formats/Format.h), which is not written from the top folder"),
    ("an include after a comment on its line",
     append("core/Core.h", "/* the format's names */ #include <formats/Format.h>\n"),
     "core/Core.h:5: includes <formats/Format.h> of formats, which core does not link"),
    ("an include after a string that looks like a comment",
     append("core/Core.h", "inline const char* open = \"/*\";\n#include <formats/Format.h>\n"),
     "core/Core.h:6: includes <formats/Format.h> of formats, which core does not link"),
    ("an include in the #else of #if 0",
     append("core/Core.h", "#if 0\n#include <vector>\n#else\n#include <formats/Format.h>\n#endif\n"),
     "core/Core.h:8: includes <formats/Format.h> of formats, which core does not link"),
    ("an include written over two lines",
     append("core/Core.h", "#include \\\n  <formats/Format.h>\n"),
     "core/Core.h:5: includes <formats/Format.h> of formats, which core does not link"),
    ("a library in the first of nine conditions of one expression",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex \"$<BUILD_INTERFACE:$<$<CONFIG:C1>:varnex_formats>" +
             "".join(f";$<$<CONFIG:C{k}>:ZLIB::ZLIB>" for k in range(2, 10)) + ">\""),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library whose name forty conditions beside it may lengthen (2^40 texts)",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex $<$<CONFIG:C1>:varnex_formats>" +
             "".join(f"$<$<CONFIG:C{k}>:_{k}>" for k in range(2, 42))),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library named in pieces across conditions",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex varnex_$<$<CONFIG:Debug>:for>$<$<CONFIG:Debug>:mats>"),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library at the end of a list variable of 300 names",
     both(append("CMakeLists.txt", "set(many " + " ".join(f"Extra::lib{k}" for k in range(299)) + " varnex_formats)\n"),
          replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex ${many}")),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("a library inside expressions nested deeper than the check follows",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex " + "$<BUILD_INTERFACE:" * 3000 + "varnex_formats" + ">" * 3000),
     "core: the build links formats (core/CMakeLists.txt:1)"),
    ("wx linked in the last of many conditions, upper-cased",
     replace("formats/CMakeLists.txt", "ZLIB::ZLIB", "\"$<UPPER_CASE:" + "".join(f"$<$<CONFIG:C{k}>:zlib{k};>" for k in range(20)) +
             "$<$<CONFIG:Debug>:wx::core>>\""),
     "formats: the map's [wx] mark is missing, but the library links wxWidgets"),
    ("variables whose values multiply beyond what the check follows",
     both(append("CMakeLists.txt", "set(parts " + " ".join(f"p{k}" for k in range(2000)) + ")\n"),
          append("core/CMakeLists.txt", "target_link_libraries(varnex_core PRIVATE ${parts}${parts}${parts})\n")),
     "core/CMakeLists.txt:2: the variables in an argument of target_link_libraries( stand for more than"),
    ("a link of a target the check cannot name",
     append("core/CMakeLists.txt", "target_link_libraries(${some_target} PUBLIC wx::core)\n"),
     "core/CMakeLists.txt:2: target_link_libraries of a target named by ${some_target}"),
]


# What the compiler and CMake do not read, planted in the tree: the check passes over it.
UNREAD = [
    ("an include inside a comment of many lines",
     append("core/Core.h", "/*\n#include <formats/Format.h>\n#include <wx/window.h>\n*/\n")),
    ("an include on the line after a // comment that ends in a backslash",
     append("core/Core.h", "// the formats come later \\\n#include <formats/Format.h>\n")),
    ("an include inside #if 0, with a group of its own",
     append("core/Core.h", "#if 0\n#ifdef X\n#else\n#include <formats/Format.h>\n#endif\n#include <wx/window.h>\n#endif\n")),
    ("an include in the #else of #if 1",
     append("core/Core.h", "#if 1\n#include <vector>\n#elif defined(X)\n#include <view/View.h>\n#else\n"
                           "#include <formats/Format.h>\n#endif\n")),
    ("an include inside a raw string",
     append("core/Core.h", "inline const char* text = R\"x(\n#include <formats/Format.h>\n)\" )x\";\n")),
    ("many conditions beside a library that is no link in the build tree",
     replace("core/CMakeLists.txt", "Boost::regex", "Boost::regex \"$<BUILD_INTERFACE:$<0:varnex_formats>" +
             "".join(f";$<$<CONFIG:C{k}>:ZLIB::ZLIB_{k}>" for k in range(40)) + ";$<INSTALL_INTERFACE:wx::core>>\"")),
    ("links that are no link in the build tree",
     replace("core/CMakeLists.txt", "Boost::regex",
             "Boost::regex $<INSTALL_INTERFACE:varnex_formats> $<$<TARGET_EXISTS:varnex_formats>:ZLIB::ZLIB> "
             "$<$<BOOL:OFF>:wx::core> $<0:varnex_view>")),
]


def load_check_map():
    """The check's own functions, to test them without a tree."""
    loader = importlib.machinery.SourceFileLoader("check_map", CHECK_MAP)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_map", loader))
    loader.exec_module(module)
    return module


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def check(files):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        run = subprocess.run([sys.executable, CHECK_MAP, root], capture_output=True, text=True, timeout=120)
        return run.returncode, run.stdout + run.stderr


class CheckMapTest(unittest.TestCase):
    def test_the_tree_as_made_passes(self):
        code, report = check(dict(TREE))
        self.assertEqual(code, 0, report)
        self.assertIn("4 libraries", report)

    def test_each_planted_fault_is_named(self):
        for name, plant, expected in FAULTS:
            with self.subTest(name):
                files = dict(TREE)
                plant(files)
                code, report = check(files)
                self.assertEqual(code, 1, report)
                self.assertIn(expected, report)

    def test_what_is_not_read_is_passed_over(self):
        for name, plant in UNREAD:
            with self.subTest(name):
                files = dict(TREE)
                plant(files)
                code, report = check(files)
                self.assertEqual(code, 0, report)


    def test_names_are_read_as_the_link_pattern_reads_them(self):
        # The walk over an item's texts finds a link of wxWidgets exactly where WX_LINK does,
        # case and the letters beyond ASCII that match ASCII ones included.
        check_map = load_check_map()
        reader = check_map.NameReader({"varnex_wx", "wx"})
        alphabet = "wxWXidgetsIDGETSlibLIBgtkbaseqtosxmsw1u_-:.+#/ 0\u0130\u0131\u017f\u212a\u00e9"
        rng = random.Random(7)
        names = ["wx", "varnex_wx", "wx::core", "libwx_baseu-3.2.so", "-lwx_gtk3u_core-3.2", "WXWIDGETS",
                 "wx_\u212aBASE", "x\u0131wx", "box", "wxs", "awx", "awx_", "_wx_", "wx9"]
        names += ["".join(rng.choice(alphabet) for _ in range(rng.randrange(1, 12))) for _ in range(20000)]
        for name in names:
            known, links_wx = reader.names(name)
            wanted = name in ("varnex_wx", "wx")
            self.assertEqual(known, [name] if wanted else [], name)
            self.assertEqual(links_wx, not wanted and bool(check_map.WX_LINK.search(name)), name)


if __name__ == "__main__":
    unittest.main()
