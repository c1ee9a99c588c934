#!/usr/bin/env python3
"""Tests of the counting of tools/whole-run-coverage (tools/whole_run_coverage.py).

Usage: tools/whole_run_coverage_test.py KNOWN_CALLS_PROGRAM [unittest options]

KNOWN_CALLS_PROGRAM is the test program of tests/coverage (test_coverage): run with RECOMP_COVERAGE set, its test
CoverageRecord.KnownCallsMakeTheirRecord calls functions whose calls are known and writes the record of them,
which the tests here count as the tool counts the whole runs' records.
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_run_coverage as coverage  # noqa: E402

PROGRAM = None
MODULES = ("tests/coverage",)
GROUPS = """
# a group of the test's own
group unreached: the test's functions that it counts apart
name coverage_apart_*
""".splitlines()


def is_known(entry):
    """The known-calls program's own functions (the program holds the whole game's table as well)."""
    return 0x7E0A0000 <= entry.address < 0x7E0B0000


class KnownCalls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        env = dict(os.environ, RECOMP_COVERAGE=cls.folder.name)
        result = subprocess.run([PROGRAM, "--gtest_filter=CoverageRecord.KnownCallsMakeTheirRecord"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            raise AssertionError("the known-calls program failed:\n" + result.stdout)
        entries, cls.runs = coverage.read_records(cls.folder.name)
        cls.entries = [e for e in entries if is_known(e)]
        cls.files, by_address = coverage.locate(cls.entries, coverage.ROOT, MODULES)
        cls.groups = coverage.read_groups(GROUPS)
        special = coverage.special_patterns(cls.groups, cls.entries, cls.files, by_address, coverage.ROOT, MODULES)
        cls.counted, cls.replacements = coverage.count(cls.entries, cls.files, cls.groups, special, MODULES)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_record_holds_every_kind_of_function(self):
        self.assertEqual(self.runs, 1)
        kinds = sorted((e.address, e.kind) for e in self.entries)
        self.assertIn((0x7E0A0030, "replacement"), kinds)
        self.assertIn((0x7E0A0030, "replaced"), kinds)
        self.assertEqual(len(kinds), 13)  # 11 translations and 2 replacements

    def test_each_entry_counts_once_as_run_only_when_its_own_code_ran(self):
        self.assertEqual(coverage.report(self.counted, self.replacements, self.groups), [
            # entered, its caller, the fallen-back-to translation, the first tail and the group's function that
            # ran, of 9: the entry performed in place, the replaced translation, the second tail and the one
            # never called did not run
            "tests/coverage 5 9",
            "tests/coverage/second 1 1",
            "apart:unreached 0 1",
            "total 6 10",
            "in-place 1",
            "replacements 2 2",
        ])

    def test_the_missing_list_marks_an_effect_performed_in_place(self):
        self.assertEqual(coverage.missing(self.counted, "tests/coverage/"), [
            "7e0a0010 coverage_performed_in_place tests/coverage/known_calls_test.cpp (performed in place)",
            "7e0a0030 coverage_replaced tests/coverage/known_calls_test.cpp",
            "7e0a0070 coverage_never_called tests/coverage/known_calls_test.cpp",
            "7e0a0110 coverage tail tests/coverage/known_calls_test.cpp",
        ])
        self.assertEqual(coverage.missing(self.counted, "tests/coverage/second"), [])
        self.assertEqual(len(coverage.missing(self.counted, "tests")), 4, "a module's folders")
        self.assertEqual(coverage.missing(self.counted, "apart:unreached"),
                         ["7e0a0050 coverage_apart_never_called tests/coverage/known_calls_test.cpp"])

    def test_two_entries_of_one_name_are_found_by_the_debug_information(self):
        # "coverage tail" is registered without a macro: its file comes from addr2line.
        self.assertEqual(self.files[(0x7E0A0100, "function")], "tests/coverage/known_calls_test.cpp")
        self.assertEqual(self.files[(0x7E0A0110, "function")], "tests/coverage/known_calls_test.cpp")
        self.assertEqual(self.files[(0x7E0A0200, "function")], "tests/coverage/second/second_folder_test.cpp")


class Records(unittest.TestCase):
    def test_records_of_two_runs_go_to_folders_of_their_own(self):
        with tempfile.TemporaryDirectory() as root:
            first = coverage.new_records_folder(root)
            second = coverage.new_records_folder(root)
            self.assertNotEqual(first, second)
            self.assertIsNone(coverage.latest_records(root), "no run has ended")
            coverage.mark_complete(second)
            self.assertEqual(coverage.latest_records(root), second)
            os.utime(os.path.join(second, coverage.COMPLETE), (1, 1))
            coverage.mark_complete(first)
            self.assertEqual(coverage.latest_records(root), first, "the run that ended last")

    def test_a_record_of_several_runs_merges_each_address_and_kind(self):
        with tempfile.TemporaryDirectory() as folder:
            for pid, lines in (("1", ["00401000 function 0 1 10 a", "00402000 function 1 0 20 b c"]),
                               ("2", ["00401000 function 1 0 10 a", "00402000 replaced 0 0 30 d"])):
                with open(os.path.join(folder, "functions-%s.txt" % pid), "w") as f:
                    f.write("program /p\n" + "\n".join(lines) + "\nend\n")
            entries, runs = coverage.read_records(folder)
        self.assertEqual(runs, 2)
        by_key = {(e.address, e.kind): e for e in entries}
        self.assertEqual(len(by_key), 3)
        self.assertTrue(by_key[(0x401000, "function")].ran)
        self.assertTrue(by_key[(0x401000, "function")].in_place)
        self.assertEqual(by_key[(0x402000, "function")].name, "b c")
        self.assertFalse(by_key[(0x402000, "replaced")].ran)

    def test_records_of_two_processes_of_one_id_are_both_read(self):
        # A process id that comes round again in one capture: the later run's record takes the name with a number.
        with tempfile.TemporaryDirectory() as folder:
            for name, line in (("functions-7.txt", "00401000 function 1 0 10 a"),
                               ("functions-7-2.txt", "00402000 function 1 0 20 b")):
                with open(os.path.join(folder, name), "w") as f:
                    f.write("program /p\n" + line + "\nend\n")
            entries, runs = coverage.read_records(folder)
        self.assertEqual(runs, 2)
        self.assertEqual(sorted((e.address, e.ran) for e in entries), [(0x401000, True), (0x402000, True)])

    def test_a_record_of_an_older_program_is_refused(self):
        with self.assertRaises(ValueError):
            coverage.parse_record(["program /p", "00401000 1 10 a", "end"])

    def refusal_of_second(self, first, second):
        # The message with which reading a folder of the two records refuses it, which names the second record's file.
        with tempfile.TemporaryDirectory() as folder:
            for name, text in (("functions-1.txt", first), ("functions-2.txt", second)):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            with self.assertRaises(SystemExit) as refused:
                coverage.read_records(folder)
            message = str(refused.exception.code)
            self.assertIn(os.path.join(folder, "functions-2.txt"), message, repr(second))
            return message

    def test_a_record_cut_at_the_end_of_a_line_is_refused_naming_its_file(self):
        # A record that a full disk cut after a whole line holds only whole lines: its missing end line says it.
        whole = "program /p\n00401000 function 1 0 10 a\n00402000 function 1 0 20 b\nend\n"
        for cut in ("program /p\n00401000 function 1 0 10 a\n", "program /p\n", "",
                    whole[:whole.index("end")]):
            self.assertIn("cut short", self.refusal_of_second(whole, cut), repr(cut))
        self.assertEqual(len(coverage.parse_record(whole.splitlines(True))), 2, "the whole record")

    def test_a_record_cut_in_the_middle_of_a_line_is_refused_as_cut_short_naming_its_file(self):
        # A full disk that cut a record in the middle of a line leaves a last line without its line feed, whatever
        # part of a line it holds: of the program line, of an entry or of the end line. Only the end line's own line
        # feed may be missing: every line of the record is there.
        whole = "program /p\n00401000 function 1 0 10 a\n00402000 function 1 0 20 b\nend\n"
        cuts = [whole[:at] for at in range(1, len(whole) - 1) if whole[at - 1] != "\n"]
        self.assertIn("program /p\n00401000 func", cuts)
        for cut in cuts:
            message = self.refusal_of_second(whole, cut)
            self.assertIn("cut short", message, repr(cut))
            self.assertNotIn("older program", message, repr(cut))
        self.assertEqual(len(coverage.parse_record(whole[:-1].splitlines(True))), 2, "without the last line feed")

    def test_lines_after_the_end_line_are_refused(self):
        with self.assertRaises(ValueError):
            coverage.parse_record(["program /p", "end", "00401000 function 1 0 10 a"])


class Unreferenced(unittest.TestCase):
    def test_an_address_named_with_a_suffix_is_referenced(self):
        text = ("FRAME_UNWIND(0x4a5470, frame_unwind_a) FRAME_UNWIND(0x4a5480, frame_unwind_b)\n"
                "constexpr uint32_t kUnwindOnTheNormalPath = 0x4a5470u;\n")
        functions = {(0x4a5470, "frame_unwind_a"), (0x4a5480, "frame_unwind_b")}
        self.assertEqual(coverage.unreferenced(functions, functions, text), {(0x4a5480, "frame_unwind_b")})

    def test_hexadecimal_literals_of_every_suffix(self):
        for literal in ("0x4a5470", "0x4a5470u", "0X4A5470U", "0x4a5470ul", "0x004a5470LL", "0x4a5470ull"):
            self.assertEqual([int(m.group(1), 16) for m in coverage.HEX_LITERAL.finditer(literal)], [0x4a5470],
                             literal)


class Folders(unittest.TestCase):
    def test_a_folder_is_the_module_and_its_first_subfolder(self):
        self.assertEqual(coverage.folder_of("engine/geometry/clipping.cpp"), "engine/geometry")
        self.assertEqual(coverage.folder_of("sporewake/a/b/c.cpp"), "sporewake/a")
        self.assertEqual(coverage.folder_of("sporewake/top.cpp"), "sporewake")
        self.assertIsNone(coverage.folder_of("mods/frame_limiter.cpp"))
        self.assertIsNone(coverage.folder_of("engineering/x.cpp"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)
    unittest.main()
