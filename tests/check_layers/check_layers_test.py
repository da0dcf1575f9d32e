#!/usr/bin/env python3
"""scripts/check-layers on small source trees: a clean tree passes; each case adds or replaces
files of it and the check fails naming the fault, or passes where the form is allowed.

    check_layers_test.py --check scripts/check-layers
"""

import argparse
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = None

# name, kind, folder, sources (relative to the folder), links, interface links.
TARGETS = [
    ('qimu_foundation', 'STATIC_LIBRARY', 'src/platform/foundation', ['text.cpp'],
     ['LibXml2::LibXml2'], []),
    ('qimu_common', 'STATIC_LIBRARY', 'src/common',
     ['storage/sl_database.cpp', 'storage/store.cpp'], ['qimu_foundation', 'SQLite::SQLite'], []),
    ('qimu_engine', 'STATIC_LIBRARY', 'src/engine', ['parse/page.cpp'],
     ['qimu_common', 'LibXml2::LibXml2'], []),
]

CLEAN_TREE = {
    'src/platform/foundation/text.h': '#pragma once\nnamespace qimu { struct Text; }\n',
    'src/platform/foundation/text.cpp': '#include "platform/foundation/text.h"\n'
                                        '#include <libxml/tree.h>\n',
    # The SQLite wrapper sees SQLite's types, in its internal header too.
    'src/common/storage/sl_sqlite.h': '#pragma once\n#include <sqlite3.h>\n'
                                      'struct sqlite3* rawHandle();\n',
    'src/common/storage/sl_database.cpp': '#include "common/storage/sl_sqlite.h"\n',
    'src/common/storage/store.h': '#pragma once\nnamespace qimu { class Store; }\n',
    'src/common/storage/store.cpp': '#include "common/storage/store.h"\n'
                                    '#include "platform/foundation/text.h"\n',
    'src/engine/parse/page.h': '#pragma once\n#include "engine/parse/raw.h"\n',
    'src/engine/parse/raw.h': '#pragma once\nnamespace qimu { struct HTMLRawNode; }\n',
    'src/engine/parse/page.cpp': '#include "engine/parse/page.h"\n'
                                 '#include "common/storage/store.h"\n#include <libxml/tree.h>\n',
}


def run_check(changes):
    """The check's exit code and output on the clean tree with `changes` (path: text)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**CLEAN_TREE, **changes}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as out:
                out.write(text)
        targets = os.path.join(root, 'qimu-layers.txt')
        with open(targets, 'w', encoding='utf-8') as out:
            for name, kind, folder, sources, links, interface in TARGETS:
                out.write('\t'.join([name, kind, os.path.join(root, folder), ';'.join(sources),
                                     ';'.join(links), ';'.join(interface)]) + '\n')
        done = subprocess.run([sys.executable, CHECK, '--targets', targets, '--source', root],
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stdout + done.stderr


def header(*lines):
    return '#pragma once\n' + textwrap.dedent('\n'.join(lines)) + '\n'


class CheckLayersTest(unittest.TestCase):
    def assertFails(self, changes, message):
        code, output = run_check(changes)
        self.assertEqual(code, 1, output)
        self.assertIn(message, output)

    def assertPasses(self, changes):
        code, output = run_check(changes)
        self.assertEqual(code, 0, output)

    def test_the_clean_tree_passes(self):
        self.assertPasses({})

    def test_sqlite_named_in_a_header_outside_the_wrapper(self):
        forms = [
            'struct sqlite3* rawHandle();',
            'extern "C" struct sqlite3;',
            'extern "C" { struct sqlite3_stmt; }',
            'using X = struct sqlite3*;',
            'struct sqlite3;',
            'int step(sqlite3_stmt* statement);',
        ]
        for form in forms:
            with self.subTest(form=form):
                self.assertFails({'src/common/storage/store.h': header(form)},
                                 'src/common/storage/store.h:2:')

    def test_sqlite_forward_declared_in_a_source_outside_the_wrapper(self):
        for form in ['extern "C" struct sqlite3;', 'extern "C" { struct sqlite3_stmt; }',
                     'struct sqlite3;']:
            with self.subTest(form=form):
                self.assertFails({'src/common/storage/store.cpp': form + '\n'},
                                 'forward-declares a third-party type')

    def test_sqlite_in_comments_or_in_the_wrapper_passes(self):
        for changes in [
                {'src/common/storage/store.h': header('// Keeps the sqlite3 handle.',
                                                      'class Store;')},
                {'src/common/storage/store.h': header('/* the sqlite3_stmt */ class Store;')},
                {'src/common/storage/store.h': header('/**', ' * Over sqlite3_open.', ' */',
                                                      'class Store;')},
                {'src/common/storage/sl_sqlite.h': header('extern "C" struct sqlite3;',
                                                          'using Raw = struct sqlite3*;')},
        ]:
            with self.subTest(changes=changes):
                self.assertPasses(changes)

    def test_libxml2_named_in_a_header(self):
        self.assertFails({'src/engine/parse/page.h': header('xmlNodePtr firstNode();')},
                         "a header names libxml2's xmlNodePtr")
        self.assertPasses({'src/engine/parse/page.h': header('// Reads an xmlNode.')})

    def test_an_include_of_a_library_the_target_does_not_link(self):
        self.assertFails({'src/common/storage/store.cpp': '#include <libxml/tree.h>\n'},
                         '<libxml/tree.h> but qimu_common does not link its library')
        self.assertFails({'src/common/storage/store.h': header('#include <sqlite3.h>')},
                         'a header outside src/platform/ includes <sqlite3.h>')

    def test_folders_that_include_each_other(self):
        self.assertFails({'src/common/storage/store.cpp': '#include "engine/parse/page.h"\n'},
                         'folders include each other: src/common/storage <-> src/engine/parse')


if __name__ == '__main__':
    arguments = argparse.ArgumentParser()
    arguments.add_argument('--check', required=True)
    known, rest = arguments.parse_known_args()
    CHECK = os.path.realpath(known.check)
    unittest.main(argv=[sys.argv[0]] + rest)
