#!/usr/bin/env python3
"""The seam check against small trees: a library's seams, the program that starts them, tests."""

import os
import subprocess
import sys
import unittest

from source_tree import SourceTreeTestCase

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-seams')

SEAMS = """\
    #pragma once
    class GXClockInterface {
    public:
        virtual ~GXClockInterface() = default;
        virtual void tick() = 0;
        static GXClockInterface* shared() { return slot(); }
        static void setShared(GXClockInterface* clock) { slot() = clock; }
    private:
        static GXClockInterface*& slot() { static GXClockInterface* s = nullptr; return s; }
    };

    template <typename T>
    class Slot {
    public:
        static void setShared(T* value);
    };
    class RadioSeam : public Slot<RadioSeam> {};
    class StoreSeam : public Slot<StoreSeam> {};

    class Pictures {
    public:
        using Maker = int (*)();
        static void setMaker(Maker maker);
        static void installMaker();
        static int installCopyOf(const char* path);
    };
    """

# The program: main starts the shell, whose start-up fills what the case's `start` body says.
MAIN = """\
    #include "shell/Shell.h"
    int main(int argc, char** argv) {
        Shell shell;
        shell->launch();
        return 0;
    }
    """

SHELL = """\
    #include "lib/Seams.h"
    class Shell {
    public:
        void launch();
    };
    void Shell::launch() {
        %s
    }
    void unused() {
        %s
    }
    """

FILL_ALL = 'GXClockInterface::setShared(nullptr); RadioSeam::setShared(nullptr); StoreSeam::setShared(nullptr); Pictures::installMaker();'
FILL_ALL_BUT_CLOCK = 'RadioSeam::setShared(nullptr); StoreSeam::setShared(nullptr); Pictures::installMaker();'


class CheckSeamsTest(SourceTreeTestCase):
    def tree(self, launch, unused='', seams=SEAMS, tests='', pending=None):
        self.write('lib/Seams.h', seams)
        self.write('lib/Pictures.cpp', '#include "lib/Seams.h"\nvoid Pictures::installMaker() { setMaker(nullptr); }\n')
        self.write('shell/Shell.cpp', SHELL % (launch, unused))
        self.write('app/box/main.cpp', MAIN)
        if tests:
            self.write('tests/lib/SeamsTest.cpp', tests)
        if pending is not None:
            self.write('scripts/check-seams-pending.txt', pending)

    def check(self):
        run = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        faults = [line.split(' is ')[0].split(': ')[1] for line in run.stdout.splitlines()
                  if not line.startswith(('check-seams:', 'note:'))]
        notes = [line for line in run.stdout.splitlines() if line.startswith('note:')]
        return run.returncode, faults, notes, run.stdout + run.stderr

    def test_help_is_no_failure_and_a_bad_command_line_is(self):
        for args, code, stream in ((['--help'], 0, 'stdout'), (['-h'], 0, 'stdout'), (['a', 'b'], 2, 'stderr')):
            run = subprocess.run([sys.executable, SCRIPT] + args, capture_output=True, text=True)
            self.assertEqual(run.returncode, code, args)
            self.assertIn('Usage: scripts/check-seams', getattr(run, stream), args)

    def test_what_the_start_up_reaches(self):
        cases = [
            # (what the shell's launch does, a function nothing calls, a test, faults)
            (FILL_ALL, '', '', []),
            # A slot made from a template is a seam for each class made from it.
            ('GXClockInterface::setShared(nullptr); RadioSeam::setShared(nullptr); Pictures::installMaker();', '', '',
             ['StoreSeam::setShared']),
            # Filled by a test only, or by code the program never calls: empty on the box.
            (FILL_ALL_BUT_CLOCK, '', 'void t() { GXClockInterface::setShared(nullptr); }\n', ['GXClockInterface::setShared']),
            (FILL_ALL_BUT_CLOCK, 'GXClockInterface::setShared(nullptr);', '', ['GXClockInterface::setShared']),
            # The maker is filled through installMaker; nothing calls that, so neither is filled.
            ('GXClockInterface::setShared(nullptr); RadioSeam::setShared(nullptr); StoreSeam::setShared(nullptr);', '', '',
             ['Pictures::installMaker', 'Pictures::setMaker']),
        ]
        for launch, unused, tests, expected in cases:
            with self.subTest(launch=launch, unused=unused, tests=tests):
                self.tearDown()
                self.setUp()
                self.tree(launch, unused, tests=tests)
                code, faults, _, output = self.check()
                self.assertEqual(sorted(faults), sorted(expected), output)
                self.assertEqual(code, 1 if expected else 0, output)

    def test_a_seam_reached_through_a_chain_of_calls_and_an_override(self):
        # main -> Shell::launch -> Starter::start (through the interface) -> the fill.
        self.tree('GXClockInterface::shared()->tick(); ' + FILL_ALL_BUT_CLOCK)
        self.write('app/startup/Clock.cpp', '#include "lib/Seams.h"\n'
                   'class Clock final : public GXClockInterface {\n'
                   'public:\n    void tick() override { GXClockInterface::setShared(this); }\n};\n')
        code, faults, _, output = self.check()
        self.assertEqual((code, faults), (0, []), output)

    def test_a_reason_in_a_comment_or_the_pending_list_lets_a_seam_stay_empty(self):
        marked = SEAMS.replace('        static void setShared(GXClockInterface* clock)',
                               '        // Left empty on the box: a test\'s clock stands in here.\n'
                               '        static void setShared(GXClockInterface* clock)')
        unreasoned = SEAMS.replace('        static void setShared(GXClockInterface* clock)',
                                   '        // Left empty on the box:\n        static void setShared(GXClockInterface* clock)')
        cases = [
            # (the header, the pending list, faults, notes)
            (marked, None, [], []),
            (unreasoned, None, ['GXClockInterface::setShared'], []),
            (SEAMS, 'GXClockInterface::setShared  filled by the review of the clock\n', [], []),
            (SEAMS, '# a comment\n\nGXClockInterface::setShared  filled by the review of the clock\n'
                    'Gone::setShared  filled by the review of what went\n',
             [], ['note: scripts/check-seams-pending.txt: Gone::setShared is declared nowhere; take it off the list']),
        ]
        for seams, pending, expected, notes in cases:
            with self.subTest(seams=seams, pending=pending):
                self.tearDown()
                self.setUp()
                self.tree(FILL_ALL_BUT_CLOCK, seams=seams, pending=pending)
                code, faults, got_notes, output = self.check()
                self.assertEqual((faults, got_notes), (expected, notes), output)
                self.assertEqual(code, 1 if expected else 0, output)
        # A reason on a seam that is filled, or a pending line for one, is stale and said so.
        self.tearDown()
        self.setUp()
        self.tree(FILL_ALL, seams=marked, pending='GXClockInterface::setShared  filled by the review of the clock\n')
        code, faults, notes, output = self.check()
        self.assertEqual((code, faults, len(notes)), (0, [], 2), output)

    def test_a_pending_line_without_a_reason_is_refused(self):
        self.tree(FILL_ALL, pending='GXClockInterface::setShared\n')
        code, _, _, output = self.check()
        self.assertEqual(code, 1, output)
        self.assertIn('check-seams-pending.txt:1: a line needs Class::function and its reason', output)


# A service the display layer installs, a delegate a control calls, and the box's implementations.
SERVICES = """\
    #pragma once
    class GXPowerServices {
    public:
        virtual ~GXPowerServices() = default;
        virtual void wake() = 0;
        virtual bool consented() = 0;
        virtual int level() { return 0; }
        static void setShared(GXPowerServices* services);
    };
    class GXListDelegate {
    public:
        virtual ~GXListDelegate() = default;
        virtual void listDidScroll() {}
        virtual bool listShouldWrap() = 0;
    };
    """


class CheckSeamBodiesTest(SourceTreeTestCase):
    def check(self, implementation, header=SERVICES):
        self.write('lib/Seams.h', SEAMS)
        self.write('lib/Power.h', header)
        self.write('lib/Pictures.cpp', '#include "lib/Seams.h"\nvoid Pictures::installMaker() { setMaker(nullptr); }\n')
        self.write('shell/Shell.cpp', SHELL % (FILL_ALL + ' GXPowerServices::setShared(nullptr);', ''))
        self.write('app/box/main.cpp', MAIN)
        self.write('app/startup/Power.cpp', '#include "lib/Power.h"\n' + implementation)
        run = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        faults = sorted(line.split(': ')[1].split(' ')[0] for line in run.stdout.splitlines()
                        if not line.startswith(('check-seams:', 'note:')))
        return run.returncode, faults, run.stdout + run.stderr

    def check_cases(self, cases, source_of):
        """Each case's faults, for the box's implementation that source_of makes of its first part."""
        for part, expected in cases:
            with self.subTest(part=part):
                self.tearDown()
                self.setUp()
                code, faults, output = self.check(source_of(part))
                self.assertEqual(faults, expected, output)
                self.assertEqual(code, 1 if expected else 0, output)

    def test_bodies_that_do_nothing_are_reported_unless_they_say_why(self):
        working_level = 'int level() override { return _level * 2; }\n'
        cases = [
            # (the box's power services' bodies, faults)
            ('void wake() override { pf::wakeUp(); }\nbool consented() override { return _store->consent(); }\n'
             + working_level, []),
            ('void wake() override {}\nbool consented() override { return _store->consent(); }\n' + working_level,
             ['Power::wake']),
            ('void wake() override { (void)this; }\nbool consented() override { return true; }\n' + working_level,
             ['Power::consented', 'Power::wake']),
            # Only logging, or an error that says the call is not built, is no body either.
            ('void wake() override { KRXLog(kPower, "wake asked"); }\n'
             'bool consented() override { KRXLog(kPower, "no store"); return false; }\n' + working_level,
             ['Power::consented', 'Power::wake']),
            ('void wake() override { if (_asleep) pf::wakeUp(); }\n'
             'bool consented() override { return makeError(kErrNotImplemented); }\n' + working_level,
             ['Power::consented']),
            # A constant text, or a value of the state, is an answer; an empty value is not.
            ('void wake() override { pf::wakeUp(); }\nbool consented() override { return _consented; }\n'
             'int level() override { return std::optional<int>(); }\n', ['Power::level']),
            ('void wake() override { (void)pf::wakeUp(); }\nbool consented() override { return _consented(); }\n'
             'int level() override { return 2; }\n', []),
            # The level is left to the interface's default, which answers a constant.
            ('void wake() override { pf::wakeUp(); }\nbool consented() override { return _consented; }\n',
             ['Power::level']),
            # The reason, directly above the body.
            ('// Left empty on the box: nothing here sleeps but the display.\nvoid wake() override {}\n'
             'bool consented() override { return _consented; }\n' + working_level, []),
            ('// Left empty on the box:\nvoid wake() override {}\n'
             'bool consented() override { return _consented; }\n' + working_level, ['Power::wake']),
        ]
        for bodies, expected in cases:
            with self.subTest(bodies=bodies):
                self.tearDown()
                self.setUp()
                code, faults, output = self.check('class Power final : public GXPowerServices {\npublic:\n'
                                                  + bodies + '\n    int _level = 1;\n};\n')
                self.assertEqual(faults, expected, output)
                self.assertEqual(code, 1 if expected else 0, output)

    def test_out_of_line_bodies_defaults_and_delegates(self):
        cases = [
            # A body in the source, its reason above its declaration in the class.
            ('class Power : public GXPowerServices {\npublic:\n    void wake() override;\n'
             '    bool consented() override;\n    int level() override { return 3 + _n; }\n    int _n;\n};\n'
             'void Power::wake() {}\nbool Power::consented() { return false; }\n',
             ['Power::consented', 'Power::wake']),
            ('class Power : public GXPowerServices {\npublic:\n'
             '    // Left empty on the box: the box has no standby of its own.\n    void wake() override;\n'
             '    bool consented() override;\n    int level() override { return 3 + _n; }\n    int _n;\n};\n'
             'void Power::wake() {}\nbool Power::consented() { return _n > 0; }\n', []),
            # A default argument's braces are no body.
            ('class Power : public GXPowerServices {\npublic:\n    void wake(int times = {}) override;\n'
             '    bool consented() override { return _n > 0; }\n    int level() override { return _n; }\n'
             '    int _n;\n};\nvoid Power::wake(int times) { pf::wakeUp(times); }\n', []),
            # A delegate's callback left empty, or answering a constant, is reported as written out;
            # one left to the delegate's own default is the control's behaviour and is not.
            ('class Rows : public GXListDelegate {\npublic:\n    bool listShouldWrap() override { return true; }\n};\n',
             ['Rows::listShouldWrap']),
            ('class Rows : public GXListDelegate {\npublic:\n    bool listShouldWrap() override { return _wrap; }\n'
             '    bool _wrap;\n};\n', []),
            ('class Rows : public GXListDelegate {\npublic:\n    void listDidScroll() override {}\n'
             '    bool listShouldWrap() override { return _wrap; }\n    bool _wrap;\n};\n', ['Rows::listDidScroll']),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.tearDown()
                self.setUp()
                code, faults, output = self.check(source)
                self.assertEqual(faults, expected, output)
                self.assertEqual(code, 1 if expected else 0, output)
        # A default that carries the reason holds for every class that leaves the call to it.
        self.tearDown()
        self.setUp()
        marked = SERVICES.replace('        virtual int level()', '        // Left empty on the box: no battery.\n'
                                  '        virtual int level()')
        code, faults, output = self.check('class Power : public GXPowerServices {\npublic:\n'
                                          '    void wake() override { pf::wakeUp(); }\n'
                                          '    bool consented() override { return _c; }\n    bool _c;\n};\n', marked)
        self.assertEqual((code, faults), (0, []), output)
        # So does one above a class, for the defaults it keeps; its own bodies still need theirs.
        self.tearDown()
        self.setUp()
        code, faults, output = self.check('// Left empty on the box: a stand-in until the shell has its own.\n'
                                          'class Power : public GXPowerServices {\npublic:\n'
                                          '    void wake() override {}\n'
                                          '    bool consented() override { return _c; }\n    bool _c;\n};\n')
        self.assertEqual((code, faults), (1, ['Power::wake']), output)

    def test_shapes_of_work_and_of_idleness(self):
        power = ('class Power final : public GXPowerServices {\npublic:\n    void wake() override { pf::wakeUp(); }\n'
                 '    bool consented() override { %s }\n    int level() override { return _n; }\n    int _n;\n};\n')
        cases = [
            # (the body of consented, faults)
            # A standard call that makes or reads something is work; a standard type made empty is not.
            ('return std::chrono::steady_clock::now() > _since;', []),
            ('return std::make_shared<Consent>() != nullptr;', []),
            ('return std::chrono::steady_clock::now();', []),
            ('return std::make_shared<Consent>();', []),
            ('return std::string();', ['Power::consented']),
            # A name that merely holds the words asks something; the error itself answers nothing.
            ('return _unsupported.count(_n) == 0;', []),
            ('return isUnsupported(_n);', []),
            ('return makeError(kErrNotImplemented);', ['Power::consented']),
            ('return Status::Unimplemented();', ['Power::consented']),
            ('return makeError(kErrService, "not implemented");', ['Power::consented']),
            ('throw std::logic_error("not implemented: the box has no consent");', ['Power::consented']),
            ('throw std::logic_error("the store is gone");', []),
            # A text is an answer, unless it is empty.
            ('return "unsupported";', []),
            ('return "";', ['Power::consented']),
            # The tree's log calls.
            ('_KRXLog(3, kKRXSystemLog, "no consent store"); return false;', ['Power::consented']),
            ('Log::error(TRACE_POWER, "no consent store"); return false;', ['Power::consented']),
            ('_KRXLog(3, kKRXSystemLog, "asked"); return _n > 0;', []),
        ]
        self.check_cases(cases, lambda body: power % body)

    def test_shapes_of_a_class(self):
        rest = ('    bool consented() override { return _c; }\n    int level() override { return _n; }\n'
                '    int _n;\n    bool _c;\n};\n')
        cases = [
            # (what comes before the other overrides, faults)
            # An operator's signs are no initialiser: the members after it are read.
            ('    bool operator==(const Power&) const { return true; }\n    void wake() override { pf::wakeUp(); }\n', []),
            ('    Power& operator=(const Power&) = delete;\n    void wake() override { pf::wakeUp(); }\n', []),
            # So are those after a function's try block; the try block is the body.
            ('    void wake() override try { pf::wakeUp(); } catch (...) { _n = 0; }\n', []),
            ('    void wake() override try { } catch (...) { _n = 0; }\n', ['Power::wake']),
            # An overload with other parameters is not the virtual's body.
            ('    void wake() override { pf::wakeUp(); }\n    void wake(int) {}\n', []),
            ('    void wake() override {}\n    void wake(int times) { pf::wakeUp(times); }\n', ['Power::wake']),
        ]
        self.check_cases(cases, lambda head: 'class Power final : public GXPowerServices {\npublic:\n' + head + rest)

    def test_classes_are_told_apart(self):
        power = ('namespace {\nclass Power final : public GXPowerServices {\npublic:\n'
                 '    void wake() override { pf::wakeUp(); }\n    bool consented() override { return _c; }\n'
                 '    int level() override { return _n; }\n    int _n;\n    bool _c;\n    class Job;\n};\n}\n')
        cases = [
            # (another source, faults)
            # A nested class defined outside its class is a class of its own, not its outer one.
            ('class Power::Job final : public pf::Object {\npublic:\n    bool consented() { return true; }\n};\n', []),
            # A class another source keeps to itself under the same name is another class: its helper
            # is no seam's body, and what it leaves to a default is its own.
            ('namespace {\nclass Power final : public pf::Object {\npublic:\n    bool consented() { return true; }\n};\n}\n',
             []),
            ('namespace {\nclass Power final : public GXPowerServices {\npublic:\n'
             '    void wake() override { pf::wakeUp(); }\n    bool consented() override { return _c; }\n    bool _c;\n};\n}\n',
             ['Power::level']),
        ]
        def with_other(other):
            self.write('app/startup/Other.cpp', '#include "lib/Power.h"\n' + other)
            return power

        self.check_cases(cases, with_other)

    def test_a_class_installed_through_a_slot_of_another_name(self):
        host = SERVICES + ('    class Host {\n    public:\n        virtual ~Host() = default;\n'
                           '        virtual int checkPin(int pin) { return kErrNotImplemented; }\n'
                           '        virtual void dropCookies() {}\n'
                           '        static void setSharedInstance(Host* host);\n'
                           '        static void setSharedInstanceForTesting(Host* host);\n    };\n')
        box = ('class BoxHost final : public Host {\npublic:\n    void dropCookies() override { pf::dropCookies(); }\n};\n'
               'class Power final : public GXPowerServices {\npublic:\n    void wake() override { pf::wakeUp(); }\n'
               '    bool consented() override { return _c; }\n    int level() override { return _n; }\n'
               '    int _n;\n    bool _c;\n};\n')
        code, faults, output = self.check(box, host)
        self.assertEqual((code, faults), (1, ['BoxHost::checkPin']), output)

    def test_tests_implementations_are_not_read(self):
        self.write('tests/lib/PowerTest.cpp', '#include "lib/Power.h"\nclass Fake : public GXPowerServices {\n'
                   'public:\n    void wake() override {}\n    bool consented() override { return true; }\n};\n')
        code, faults, output = self.check('class Power : public GXPowerServices {\npublic:\n'
                                          '    void wake() override { pf::wakeUp(); }\n'
                                          '    bool consented() override { return _c; }\n'
                                          '    int level() override { return _c ? 2 : 1; }\n    bool _c;\n};\n')
        self.assertEqual((code, faults), (0, []), output)


if __name__ == '__main__':
    unittest.main()
