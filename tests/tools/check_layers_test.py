#!/usr/bin/env python3
"""The layer check against small trees, each with its own library table."""

import os
import shutil
import subprocess
import sys
import textwrap
import unittest

from source_tree import SourceTreeTestCase

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')

# base <- middle <- top, and side beside middle, in a folder beside middle's under one parent.
TABLE = """\
    | library | folders | uses |
    |---|---|---|
    | base | base | |
    | middle | mid/one mid/two | base |
    | side | mid/side | base |
    | merchants | merchants | middle |
    | shell | shell | merchants side |
    | programs | app | shell |
    """


class CheckLayersTest(SourceTreeTestCase):
    def table(self, rows=TABLE):
        self.write('docs/layers.md', '# Layers\n\nSome words first.\n\n' + textwrap.dedent(rows) + '\nMore words.\n')

    def check(self):
        run = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        faults = [line for line in run.stdout.splitlines() if not line.startswith('check-layers:')]
        return run.returncode, faults, run.stdout + run.stderr

    def assertFaults(self, expected):
        code, faults, output = self.check()
        self.assertEqual(faults, expected, output)
        self.assertEqual(code, 1 if expected else 0, output)
        if not expected:
            self.assertRegex(output, r'^check-layers: \d+ includes in \d+ files of \d+ libraries', output)

    def test_includes_against_the_table(self):
        cases = [
            # (file, its text, faults)
            ('mid/one/A.cpp', '#include "base/B.h"\n', []),
            ('mid/one/A.cpp', '#include "mid/two/C.h"\n', []),
            ('app/main.cpp', '#include "base/B.h"\n', []),  # through shell, merchants, middle
            ('mid/one/A.cpp', '// one\n\n#include "base/B.h"\n  #  include "shell/S.h"\n',
             ['mid/one/A.cpp:4: includes shell/S.h (middle may not use shell)']),
            ('base/B.h', '#include "mid/two/C.h"\n#include "app/P.h"\n',
             ['base/B.h:1: includes mid/two/C.h (base may not use middle)',
              'base/B.h:2: includes app/P.h (base may not use programs)']),
            # One parent folder holds two libraries: mid/side is not middle.
            ('mid/side/D.h', '#include "mid/one/A.h"\n',
             ['mid/side/D.h:1: includes mid/one/A.h (side may not use middle)']),
            ('mid/one/A.h', '#include "mid/side/D.h"\n', ['mid/one/A.h:1: includes mid/side/D.h (middle may not use side)']),
            ('merchants/M.h', '#include "shell/S.h"\n', ['merchants/M.h:1: includes shell/S.h (merchants may not use shell)']),
            ('shell/S.h', '#include "merchants/M.h"\n', []),
            # Folders match whole names: base2/ and application/ are in no library.
            ('base/B.h', '#include "base2/X.h"\n#include "application/Y.h"\n', []),
            ('base2/X.cpp', '#include "app/P.h"\n', []),
            # Files and includes under no folder are not checked.
            ('tests/base/BTest.cpp', '#include "app/P.h"\n', []),
            ('base/B.cpp', '#include "B.h"\n#include "tests/support/Fake.h"\n#include <app/P.h>\n', []),
            ('base/B.cpp', '#include "base/../app/P.h"\n',
             ['base/B.cpp:1: includes base/../app/P.h (base may not use programs)']),
            ('mid/two/C.cpp', '#include "mid/two/C.h"\n#include "mid/side/D.h"\n',
             ['mid/two/C.cpp:2: includes mid/side/D.h (middle may not use side)']),
        ]
        for path, text, faults in cases:
            with self.subTest(path=path, text=text):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                self.table()
                self.write(path, text)
                self.assertFaults(faults)

    def test_faults_across_files_are_all_listed(self):
        self.table()
        self.write('base/B.h', '#include "mid/side/D.h"\n')
        self.write('mid/side/D.h', '#include "base/B.h"\n#include "app/P.h"\n')
        self.write('app/P.cpp', '#include "mid/side/D.h"\n')
        self.assertFaults(['base/B.h:1: includes mid/side/D.h (base may not use side)',
                           'mid/side/D.h:2: includes app/P.h (side may not use programs)'])

    def test_faults_of_the_table_itself(self):
        cases = [
            ('| a | a | b |\n| b | b | c |\n| c | c | a |\n', 'the libraries form a cycle: a -> b -> c -> a'),
            ('| a | a | a |\n', 'the libraries form a cycle: a -> a'),
            ('| a | a | |\n| b | b | a missing |\n', 'library b uses missing, which has no row'),
            ('| a | a x | |\n| b | b x/ | a |\n', 'folder x is claimed by both a and b'),
            ('| a | a | |\n| a | b | |\n', 'library a has two rows'),
            # A library's folder inside another's, however deep; one library's own nesting is no fault.
            ('| a | a | |\n| b | b a/x | a |\n', 'folder a/x of library b lies inside folder a of library a'),
            ('| a | a/x | |\n| b | a/x/y/z | a |\n', 'folder a/x/y/z of library b lies inside folder a/x of library a'),
        ]
        for rows, message in cases:
            with self.subTest(message=message):
                self.table('| library | folders | uses |\n|---|---|---|\n' + rows)
                self.write('a/A.h', '#include "b/B.h"\n')
                code, _, output = self.check()
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)

    def test_a_library_may_repeat_its_own_folder_inside_another_of_its_folders(self):
        self.table('| library | folders | uses |\n|---|---|---|\n| a | a a/x | |\n| b | b | a |\n')
        self.write('a/x/A.h', '#include "b/B.h"\n')
        self.assertFaults(['a/x/A.h:1: includes b/B.h (a may not use b)'])

    def test_a_missing_table_fails(self):
        code, _, output = self.check()
        self.assertEqual(code, 1, output)
        self.assertIn('docs/layers.md', output)
        self.write('docs/layers.md', '# Layers\n\n| name | what |\n|---|---|\n| a | b |\n')
        code, _, output = self.check()
        self.assertEqual(code, 1, output)
        self.assertIn('no table headed', output)

    @unittest.skipUnless(shutil.which('git'), 'git is not installed')
    def test_a_git_checkout_is_read_from_its_tracked_files(self):
        self.table()
        self.write('base/Tracked.h', '#include "mid/one/A.h"\n')
        self.write('base/Untracked.h', '#include "mid/one/A.h"\n')
        git = ['git', '-C', self.root, '-c', 'user.name=t', '-c', 'user.email=t@localhost']
        subprocess.run(git + ['init', '-q'], check=True)
        subprocess.run(git + ['add', 'docs', 'base/Tracked.h'], check=True)
        self.assertFaults(['base/Tracked.h:1: includes mid/one/A.h (base may not use middle)'])


if __name__ == '__main__':
    unittest.main()
