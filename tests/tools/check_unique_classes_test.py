#!/usr/bin/env python3
"""The unique-class-name check against small source trees written for each case."""

import os
import subprocess
import sys
import unittest

from source_tree import SourceTreeTestCase

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-unique-classes')


class CheckUniqueClassesTest(SourceTreeTestCase):
    def check(self, folder=''):
        run = subprocess.run([sys.executable, SCRIPT, os.path.join(self.root, folder)], capture_output=True, text=True)
        names = [line for line in run.stdout.splitlines() if line and not line.startswith(' ')]
        return run.returncode, names, run.stdout

    def assertDuplicates(self, expected, folder=''):
        code, names, output = self.check(folder)
        self.assertEqual(names, expected, output)
        self.assertEqual(code, 1 if expected else 0, output)

    def test_two_headers_defining_one_interface_fail_with_both_files(self):
        self.write('shell/services/ManagerInterface.h',
                   'class ManagerInterface {\npublic:\n    virtual void start() = 0;\n};\n')
        self.write('media/ManagerInterface.h',
                   'class ManagerInterface {\npublic:\n    virtual bool busy() = 0;\n};\n')
        code, names, output = self.check()
        self.assertEqual(code, 1)
        self.assertEqual(names, ['ManagerInterface'])
        self.assertIn('shell/services/ManagerInterface.h:1', output)
        self.assertIn('media/ManagerInterface.h:1', output)

    def test_a_clean_tree_passes(self):
        self.write('a/A.h', 'class A {};\n')
        self.write('a/A.cpp', '#include "a/A.h"\nclass B {};\n')
        self.assertDuplicates([])

    def test_helpers_in_anonymous_namespaces_are_file_local(self):
        for name in ('one', 'two'):
            self.write(f'{name}.cpp', """\
                namespace {
                int helper() {
                    return 1;
                }
                struct Row {
                    int value;
                };
                }  // namespace
                """)
        self.assertDuplicates([])

    def test_a_function_closing_at_the_margin_does_not_end_the_anonymous_namespace(self):
        # A definition after a function body is still inside the namespace the function is in.
        for name in ('one', 'two'):
            self.write(f'{name}.cpp', 'namespace {\n\nvoid f() {\n}\n\nclass Recorder {\n};\n\n}  // namespace\n')
        self.assertDuplicates([])

    def test_a_class_after_an_anonymous_namespace_is_shared(self):
        for name in ('one', 'two'):
            self.write(f'{name}.cpp', 'namespace {\nstruct Local {};\n}  // namespace\n\nstruct Shared {};\n')
        self.assertDuplicates(['Shared'])

    def test_names_are_qualified_by_their_namespaces(self):
        self.write('one.h', 'namespace first {\nclass LogCapture {};\n}\n')
        self.write('two.h', 'namespace second {\nclass LogCapture {};\n}\n')
        self.write('three.h', 'namespace outer::inner {\nclass Same {};\n}\n')
        self.write('four.h', 'namespace outer {\nnamespace inner {\nclass Same {};\n}\n}\n')
        self.assertDuplicates(['outer::inner::Same'])

    def test_an_anonymous_namespace_inside_a_named_one_is_file_local(self):
        for name in ('one', 'two'):
            self.write(f'{name}.cpp', 'namespace pf {\nnamespace {\nclass Engine {};\n}\n}\n')
        self.assertDuplicates([])

    def test_heads_spread_over_lines_with_attributes_and_bases(self):
        self.write('one.h', 'class Player final\n    : public Base,\n      public Other<int, 2> {\n};\n')
        self.write('two.cpp', 'class [[nodiscard]] Player final : public Base {};\n')
        self.write('three.h', 'struct alignas(16) Block {\n};\nunion Bits { int i; };\n')
        self.write('four.h', 'struct [[deprecated("old")]]\nBlock\n{\n};\nunion Bits { float f; };\n')
        self.write('five.h', 'template <typename T, class U = int>\nstruct Box {};\n')
        self.write('six.h', 'template <class T>\nstruct Box : T {};\n')
        self.assertDuplicates(['Bits', 'Block', 'Box', 'Player'])

    def test_enums_are_definitions_too(self):
        self.write('one.h', 'enum class Mode : int { on, off };\n')
        self.write('two.h', 'enum Mode { on, off };\n')
        self.assertDuplicates(['Mode'])

    def test_declarations_and_elaborated_types_are_not_definitions(self):
        self.write('one.h', 'class Player;\nstruct tm* localTime();\nclass Player {};\n')
        self.write('two.h', 'class Player;\nstruct tm* localTime() {\n    return nullptr;\n}\n'
                   'void use(class Player* p);\n'
                   'template <class Player> void take(Player p) {}\nenum class Kind;\n')
        self.assertDuplicates([])

    def test_nested_and_local_classes_belong_to_their_scope(self):
        self.write('one.cpp', 'struct Outer {\n    struct Inner {};\n};\nvoid f() {\n    struct Local {};\n}\n')
        self.write('two.cpp',
                   'class Other {\n    class Inner {};\n};\nint g() {\n    struct Local { int x; };\n    return 0;\n}\n')
        self.assertDuplicates([])

    def test_out_of_line_nested_classes_keep_their_outer_name(self):
        self.write('one.cpp', 'struct Compositor::Impl {\n};\n')
        self.write('two.cpp', 'struct Compositor::Impl {\n};\nstruct Layer::Impl {};\n')
        self.assertDuplicates(['Compositor::Impl'])

    def test_specialisations_of_one_template_differ_by_their_arguments(self):
        self.write('one.h', 'template <>\nstruct std::hash<A> {};\n')
        self.write('two.h', 'namespace std {\ntemplate <>\nstruct hash<B> {};\n}\n')
        self.write('three.h', 'template <>\nstruct std::hash<A> {};\n')
        self.assertDuplicates(['std::hash<A>'])

    def test_braces_in_strings_comments_and_directives_are_not_scopes(self):
        for name in ('one', 'two'):
            self.write(f'{name}.cpp', """\
                namespace {
                const char* open = "{";
                const char* raw = R"json({"a": "}"})json";
                char brace = '{';
                // a comment with a brace {
                /* and a block comment } { */
                #define OPEN {
                class Recorder {};
                }  // namespace
                """)
        self.assertDuplicates([])

    def test_comment_openers_in_strings_hide_no_code(self):
        for folder, literal in (('plain', '"/*"'), ('raw', 'R"(say "/*)"')):
            with self.subTest(literal=literal):
                for name in ('one', 'two'):
                    self.write(f'{folder}/{name}.cpp', f'namespace {{\nconst char* glob = {literal};\n'
                               '}  // namespace\nclass Shared {};\nconst char* end = "*/";\n')
                self.assertDuplicates(['Shared'], folder)

    def test_a_brace_in_a_macro_opens_no_scope(self):
        self.write('one.h', '#define BEGIN_TABLE \\\n    {\nstruct Shared {};\n')
        self.write('two.h', 'struct Shared {};\n')
        self.assertDuplicates(['Shared'])

    def test_one_brace_closes_a_nested_namespace_declaration(self):
        self.write('one.h', 'namespace outer::inner {\nclass Inside {};\n}\nclass After {};\n')
        self.write('two.h', 'class After {};\nnamespace outer::inner {\nclass Inside;\n}\n')
        self.assertDuplicates(['After'])

    def test_extern_c_blocks_are_namespace_scope(self):
        self.write('one.h', 'extern "C" {\nstruct Handle { int fd; };\n}\n')
        self.write('two.h', 'struct Handle {};\n')
        self.assertDuplicates(['Handle'])

    def test_build_trees_and_third_party_code_are_skipped(self):
        self.write('ui/Widget.h', 'class Widget {};\n')
        self.write('build/generated/Widget.h', 'class Widget {};\n')
        self.write('build-asan/Widget.h', 'class Widget {};\n')
        self.write('third_party/lib/Widget.h', 'class Widget {};\n')
        self.write('notes/Widget.txt', 'class Widget {};\n')
        self.assertDuplicates([])

    def test_one_file_defining_a_name_twice_is_left_to_the_compiler(self):
        self.write('one.cpp', 'namespace a {\nstruct S {};\n}\nnamespace b {\nstruct S {};\n}\n')
        self.assertDuplicates([])


if __name__ == '__main__':
    unittest.main()
