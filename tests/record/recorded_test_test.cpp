// The record read back typed: every field the writer puts in comes back under the reader's
// name (a member renamed on one side fails here, not as a "-" in a PDF), and entries find
// their lines along the report.

#include "record/recorded_test.h"
#include "report/report_file.h"
#include "report/report_reader.h"
#include "report/report_record.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qlr;

// Fills in the setup the tests share and leaves the rest at its defaults; callers then change the
// fields they are about. The list of deltas must not be empty, because its first element also
// becomes the setup's own noise delta.
EvaluationInput TestAt(std::int32_t source, std::vector<float> deltas) {
    EvaluationInput input;
    input.setup.m_source = source;
    input.setup.m_noiseDelta = deltas.front();
    input.setup.m_frequency = 2250;
    input.setup.m_antennaId = "GS-13M";
    input.setup.m_polarizationSet = 1;
    input.setup.m_transmitterSet = 1;
    input.setup.m_transmitter = 0; // on
    // Moved only after front() was read above; the other way round there would be no first element
    // left to read.
    input.noiseDeltasDb = std::move(deltas);
    input.year = 2026;
    return input;
}

// Uses two evaluations that complement each other: the Moon one has a site, an instrument and a
// required figure but no flux source, the Sun one the reverse. Each of these optional members is
// thus seen both present and absent.
TEST(RecordedTest, WhatTheWriterPutsInComesBack) {
    EvaluationInput moonInput = TestAt(kSourceMoon, {1.1f, 1.3f, 1.2f});
    moonInput.setup.m_antennaType = 1; // Cassegrain
    moonInput.site = TestSite{"Hill <3>", 48.1, 11.6, 520};
    moonInput.instrument = "Sim,Analyser,1,1";
    moonInput.requiredGt = 20.0;
    moonInput.testTimeUtc = 1797523200; // 2026-12-17T16:00:00Z
    const Evaluation moon = Evaluate(moonInput);
    ASSERT_EQ(moon.error, EvaluationError::kNone);

    EvaluationInput sunInput = TestAt(kSourceSolar, {10.0f});
    // The third flux is 0 with an empty text, so an entry without a value takes part in the round
    // trip too.
    sunInput.fluxSfu = {40, 70, 0, 120, 180, 500};
    sunInput.setup.m_fluxText = {"40", "70", "", "120", "180", "500"};
    // Day 20801 after 1970-01-01 is 2026-12-14, and 1797253200 is 13:00 UTC on that day; the
    // reader gives both back as text, which is checked further down.
    sunInput.fluxSource =
        FluxSource{"solar-radio-data", "2026 Dec 16 0245 UTC", std::nullopt, 20801, kStationSanVito,
                   1797253200};
    const Evaluation sun = Evaluate(sunInput);
    ASSERT_EQ(sun.error, EvaluationError::kNone);

    for (const Evaluation* e : {&moon, &sun}) {
        const std::string line = TestRecordLine(*e, "UTC:Wed Dec 16 14:00:00 2026", 7, 0, 0);
        const std::optional<record::RecordedTest> t = record::ReadRecordedTest(line);
        ASSERT_TRUE(t) << line;
        EXPECT_EQ(t->entry, 7);
        EXPECT_EQ(t->utc, "UTC:Wed Dec 16 14:00:00 2026");
        // The reader keeps the line without its newline, while the writer's result ends in one.
        EXPECT_EQ(t->line + "\n", line);
        // Where the next writer takes its index from: the entry and the report's size.
        const RecordedPlace place =
            RecordedPlaceOf(TestRecordLine(*e, "UTC:Wed Dec 16 14:00:00 2026", 7, 5000000000, 0));
        EXPECT_EQ(place.entry, 7);
        // This size is above 4294967296, so it would come back changed if it passed through 32
        // bits anywhere.
        EXPECT_EQ(place.reportSize, 5000000000);
        const TestSetup& s = e->input.setup;
        EXPECT_EQ(t->antenna, s.m_antennaType ? "cassegrain" : "prime");
        EXPECT_FLOAT_EQ(t->sizeM, s.m_antennaSize);
        EXPECT_FLOAT_EQ(t->bfPrime, s.m_beamFactorPrime);
        EXPECT_FLOAT_EQ(t->bfCass, s.m_beamFactorCass);
        EXPECT_EQ(t->transmitter, "on");
        EXPECT_EQ(t->elevationDeg, s.m_elevation);
        EXPECT_FLOAT_EQ(t->noiseDeltaDb, s.m_noiseDelta);
        EXPECT_EQ(t->readingsDb.size(), e->input.noiseDeltasDb.size());
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            EXPECT_EQ(t->fluxSfu[i], e->input.fluxSfu[i]);
        }
        const UncertaintyBudget& b = e->judged.budget;
        EXPECT_EQ(t->readingGts.size(), b.readings.size());
        EXPECT_DOUBLE_EQ(t->typeADb, b.typeADb);
        EXPECT_DOUBLE_EQ(t->sourceFluxPercent, b.sourceFluxPercent);
        EXPECT_DOUBLE_EQ(t->typeBDb, b.typeBDb);
        ASSERT_EQ(t->terms.size(), b.otherTerms.size());
        for (std::size_t i = 0; i < b.otherTerms.size(); ++i) {
            EXPECT_EQ(t->terms[i].description, b.otherTerms[i].description);
            EXPECT_DOUBLE_EQ(t->terms[i].uDb, b.otherTerms[i].uDb);
        }
        EXPECT_DOUBLE_EQ(t->combinedDb, b.combinedDb);
        // Infinite degrees of freedom have no JSON number, so they come back as an empty optional
        // and not as a value.
        EXPECT_EQ(t->nuEff.has_value(), std::isfinite(b.nuEff));
        EXPECT_DOUBLE_EQ(t->k, b.k);
        EXPECT_DOUBLE_EQ(t->expandedDb, b.expandedDb);
        EXPECT_EQ(t->warnings, e->judged.warnings);
        EXPECT_EQ(t->publishedDifferenceDb.has_value(), e->judged.published.has_value());
        if (e->judged.published) {
            EXPECT_DOUBLE_EQ(*t->publishedDifferenceDb, e->judged.published->differenceDb);
        }
    }

    const record::RecordedTest m = *record::ReadRecordedTest(TestRecordLine(moon, "u", 1, 0, 0));
    ASSERT_TRUE(m.site);
    EXPECT_EQ(m.site->name, "Hill <3>");
    EXPECT_DOUBLE_EQ(m.site->heightM, 520);
    EXPECT_EQ(m.instrument, "Sim,Analyser,1,1");
    EXPECT_EQ(m.testUtc, "2026-12-17T16:00:00Z");
    ASSERT_TRUE(m.conformity);
    EXPECT_EQ(m.conformity->decision, DecisionWords(moon.conformity->decision));
    EXPECT_DOUBLE_EQ(m.conformity->requiredGt, 20.0);
    ASSERT_TRUE(m.nuEff) << "three readings: finite freedom";
    EXPECT_FALSE(m.fluxSource);

    const record::RecordedTest s = *record::ReadRecordedTest(TestRecordLine(sun, "u", 1, 0, 0));
    ASSERT_TRUE(s.fluxSource);
    EXPECT_EQ(s.fluxSource->product, "solar-radio-data");
    EXPECT_EQ(s.fluxSource->issued, "2026 Dec 16 0245 UTC");
    EXPECT_EQ(s.fluxSource->station, "san-vito");
    EXPECT_EQ(s.fluxSource->day, "2026-12-14");
    EXPECT_EQ(s.fluxSource->observedUtc, "2026-12-14T13:00Z");
    EXPECT_FALSE(s.site);
    EXPECT_EQ(s.instrument, "");
    EXPECT_FALSE(s.conformity);
}

TEST(RecordedTest, OtherLinesAreNotTests) {
    // In turn: a record of another kind, text that is not JSON, JSON that is not an object, a test
    // whose entry is a string, and an empty line. Both readers must turn each away, the second by
    // an entry of -1.
    for (const std::string& line :
         {CloseOutRecordLine("UTC:x"), std::string("not json"), std::string("[1,2]"),
          std::string(R"({"kind":"test","entry":"one"})"), std::string()}) {
        EXPECT_FALSE(record::ReadRecordedTest(line)) << line;
        EXPECT_EQ(RecordedPlaceOf(line).entry, -1) << line;
    }
    // Nor does a test's line from before the report's size was written say where it stands.
    EXPECT_EQ(RecordedPlaceOf(R"({"kind":"test","utc":"u","entry":3,"inputs":{}})").entry, -1);
    // A record from before the coverage factor was written: k = 2, infinite freedom.
    const auto old = record::ReadRecordedTest(
        R"({"kind":"test","utc":"u","entry":3,"uncertainty":{"expanded_db":0.38}})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->k, 2);
    EXPECT_FALSE(old->nuEff);
    EXPECT_DOUBLE_EQ(old->expandedDb, 0.38);
}

// The Sun's flux pair rule and the figure with the pair around the frequency, and the
// SEFD, come back as written (the PDF's budgets show them).
TEST(RecordedTest, TheFluxPairAndTheSefdComeBack) {
    EvaluationInput sun = TestAt(kSourceSolar, {10.0f});
    // 12000 MHz lies between 8800 and 15400, the pair expected below. The evaluation by the table
    // rule carries the figure for that pair as a second result next to its own.
    sun.setup.m_frequency = 12000;
    sun.fluxSfu = {100, 120, 125, 150, 250, 550};
    const Evaluation table = Evaluate(sun);
    ASSERT_TRUE(table.Ok() && table.fluxBracketing && table.sefd);
    const auto read = record::ReadRecordedTest(TestRecordLine(table, "u", 1, 0, 0));
    ASSERT_TRUE(read && read->fluxBracketing);
    EXPECT_EQ(read->fluxPairRule, "table");
    EXPECT_EQ(read->fluxBracketing->lowMHz, 8800);
    EXPECT_EQ(read->fluxBracketing->highMHz, 15400);
    // The figure is a float in the evaluation; narrowing the value read back must give exactly
    // that float again.
    EXPECT_EQ(static_cast<float>(read->fluxBracketing->gt), table.fluxBracketing->gt);
    EXPECT_EQ(read->sefdJy, table.sefd->jy);
    sun.fluxPairRule = FluxPairRule::kBracketing;
    const Evaluation around = Evaluate(sun);
    const auto aroundRead = record::ReadRecordedTest(TestRecordLine(around, "u", 1, 0, 0));
    EXPECT_EQ(aroundRead->fluxPairRule, "bracketing");
    // Here the pair around the frequency already yields the main figure, so no second one is
    // recorded.
    EXPECT_FALSE(aroundRead->fluxBracketing);
    EXPECT_EQ(around.gt, table.fluxBracketing->gt) << "the same figure by the other rule";
    EXPECT_EQ(aroundRead->changedByHand, "");
}

// A line a hand changed in a way the writer never writes is known for it: a member of
// another type, an expanded uncertainty that is not k times the combined one.
TEST(RecordedTest, AHandEditIsKnownForOne) {
    const std::string line = TestRecordLine(Evaluate(TestAt(kSourceMoon, {1.2f})), "u", 1, 0, 0);
    // The untouched line is the control: without it, the messages below could come from a reader
    // that complains about everything.
    EXPECT_EQ(record::ReadRecordedTest(line)->changedByHand, "");
    // Replaces the first occurrence of a piece of the line and returns what the reader says about
    // the result. The line must still parse as a test, since the optional is dereferenced
    // directly.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string changed = line;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        changed.replace(at, from.size(), to);
        return record::ReadRecordedTest(changed)->changedByHand;
    };
    EXPECT_EQ(edited("\"site\":null", "\"site\":[1,2]"), "\"site\" is not an object");
    // The old object is handed to an invented member "x", which keeps the braces balanced and the
    // JSON valid. The expanded_db edit below does the same with "was", which takes over the old
    // number.
    EXPECT_EQ(edited("\"atmosphere\":{", "\"atmosphere\":\"thin\",\"x\":{"),
              "\"atmosphere\" is not an object");
    // Only the first 45 characters, up to "k x u", are compared; what the message says after them
    // is left open.
    EXPECT_EQ(edited("\"expanded_db\":", "\"expanded_db\":0.01,\"was\":").substr(0, 45),
              "its expanded uncertainty 0.01 dB is not k x u");
}

TEST(RecordedTest, EachEntryFindsItsLineAlongTheReport) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_along_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path report = dir / "r.qrp";
    const Evaluation moon = Evaluate(TestAt(kSourceMoon, {1.2f}));
    {
        std::ofstream out(RecordPathFor(report), std::ios::binary);
        // Entry 2 gets a line with another test's stamp, and entry 3 none at all. The lines of x
        // and y are 5 bytes longer than 1 MiB, to go past the length the reader accepts.
        out << TestRecordLine(moon, "u1", 1, 0, 0) << TestRecordLine(moon, "other", 2, 0, 0)
            << std::string((1 << 20) + 5, 'x') << '\n'
            << TestRecordLine(moon, "u4", 4, 0, 0) << CloseOutRecordLine("u5")
            << std::string((1 << 20) + 5, 'y') << '\n';
    }
    {
        record::RecordAlongReport along(report); // closed before the folder goes (Windows)
        ASSERT_TRUE(along.Exists());
        EXPECT_EQ(along.For(1, "u1")->entry, 1);
        EXPECT_FALSE(along.For(2, "u2")) << "the line of another test under that index";
        EXPECT_FALSE(along.For(3, "u3")) << "no line";
        EXPECT_EQ(along.For(4, "u4")->utc, "u4");
        EXPECT_FALSE(along.For(5, "u5"));
        // Both long lines are counted, and the first does not end the search: entry 4 stands
        // behind it and was found.
        EXPECT_EQ(along.TooLong(), 2);
        EXPECT_FALSE(record::RecordAlongReport(dir / "none.qrp").Exists());
    }
    std::filesystem::remove_all(dir);
}

// A writer killed after a record line and before its entry leaves the line; the next writer
// gives its own entry that index again, and its later line is the one read.
TEST(RecordedTest, ALineWhoseEntryWasNeverWrittenGivesWayToTheNextOfItsIndex) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_restart_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path report = dir / "r.qrp";
    const Evaluation moon = Evaluate(TestAt(kSourceMoon, {1.2f}));
    // The line of 2 written again after the kill: the later one is the entry's (each line
    // has its own test id).
    const std::string again = TestRecordLine(moon, "u", 2, 0, 0);
    {
        std::ofstream out(RecordPathFor(report), std::ios::binary);
        // In file order the indexes are 1, 2, 3, torn, 2, 3, torn, 5, 6, 6. The first 3 and the
        // first 6 bear stamps that no lookup below asks for, so taking the first line with a
        // matching index would fail.
        out << TestRecordLine(moon, "u1", 1, 0, 0) << TestRecordLine(moon, "u", 2, 0, 0)
            << TestRecordLine(moon, "x", 3, 0, 0) << "{\"kind\":\"te\n"
            << again << TestRecordLine(moon, "u3", 3, 0, 0) << "{\"kind\":\"test\",\"ut\n"
            << TestRecordLine(moon, "u5", 5, 0, 0) << TestRecordLine(moon, "u6b", 6, 0, 0)
            << TestRecordLine(moon, "u6", 6, 0, 0);
    }
    {
        record::RecordAlongReport along(report);
        EXPECT_EQ(along.For(1, "u1")->utc, "u1");
        const auto second = along.For(2, "u");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->line + '\n', again);
        EXPECT_EQ(along.For(3, "u3")->utc, "u3") << "the line of 3 written after the kill";
        EXPECT_FALSE(along.For(4, "u4"));
        // A torn line stands between those of 3 and 5, where the line of 4 would be, so the miss
        // is put down to it. Nothing follows 6, so 7 gets the plain reason instead.
        EXPECT_EQ(along.Miss(), "its line in the record is torn");
        EXPECT_EQ(along.For(5, "u5")->utc, "u5");
        EXPECT_EQ(along.For(6, "u6")->utc, "u6");
        EXPECT_FALSE(along.For(7, "u7"));
        EXPECT_EQ(along.Miss(), "no line in the record");
    }
    std::filesystem::remove_all(dir);
}

// A writer killed at any byte of a test's write (its record line first, then its entry),
// then two more tests: every entry the report's reader reads finds its own line.
TEST(RecordedTest, AKillAtAnyByteOfAWriteLeavesEveryReadableEntryPaired) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_kill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path report = dir / "r.qrp";
    int tests = 0;
    // Each test its own antenna and time, so a line paired with another's entry shows.
    const auto next = [&] {
        ++tests;
        EvaluationInput input = TestAt(kSourceSolar, {1.0f + 0.01f * static_cast<float>(tests)});
        input.setup.m_antennaId = "ANT-" + std::to_string(tests);
        return Evaluate(input);
    };
    const auto stampOf = [](int test) { return FormatUtcStamp(1800000000 + 60 * test); };
    const auto write = [&](const Evaluation& e) {
        const std::string utc = stampOf(tests);
        // The file writer calls this back with the index and report size it found, so the line
        // carries the entry's real place and not one guessed beforehand.
        const RecordLine line = [&](int index, std::int64_t size) {
            return TestRecordLine(e, utc, index, size, 0);
        };
        const std::string entry = TestEntry(e, utc);
        // Only the first write creates the report; later ones get EEXIST and append. The assertion
        // below leaves just this lambda when it fails, not the whole test.
        FileWrite written = CreateReportFile(report, ReportHeader("r.qrp"), entry, &line);
        if (!written.ok && written.error == EEXIST) {
            written = AppendToFile(report, entry, &line);
        }
        ASSERT_TRUE(written.ok) << written.reason;
    };
    // Clears what an earlier run with the same process id may have left, since the final count
    // relies on starting from no report.
    std::filesystem::remove(report);
    std::filesystem::remove(RecordPathFor(report));
    write(next());
    write(next());
    std::size_t cuts = 0;
    // Cuts at every 37th byte, from nothing written up to the whole line and entry. All rounds add
    // to the same two files, so the damage of earlier cuts stays in place for the later ones.
    for (std::size_t cut = 0;; cut += 37) {
        // The killed writer's bytes, as far as they got.
        const Evaluation killed = next();
        // Takes the index after the entries the report now holds, as a writer starting at this
        // point would.
        const std::string line =
            TestRecordLine(killed, stampOf(tests), CountReportEntries(report) + 1, 0, 0);
        const std::string entry = TestEntry(killed, stampOf(tests));
        if (cut > line.size() + entry.size()) {
            break;
        }
        // The entry gets bytes only once the line is complete. With a line of 1500 bytes, a cut of
        // 1480 leaves a torn line and no entry, and one of 1517 the whole line and 17 bytes of the
        // entry. Each temporary stream closes at the end of its statement, so the bytes are on
        // file before the next writer looks.
        std::ofstream(RecordPathFor(report), std::ios::binary | std::ios::app)
            << line.substr(0, cut);
        std::ofstream(report, std::ios::binary | std::ios::app)
            << entry.substr(0, cut > line.size() ? cut - line.size() : 0);
        write(next());
        write(next());
        ++cuts;
    }
    // Guards against a loop that ended early and proved little: at least 31 cuts means that line
    // and entry together reach 1110 bytes.
    ASSERT_GT(cuts, 30u);
    {
        record::RecordAlongReport along(report);
        int read = 0;
        std::string unpaired;
        ASSERT_TRUE(ReadReportFile(report, [&](ReportEntry&& e) {
            ++read;
            const auto recorded = along.For(e.index, e.utc);
            // A match by index and stamp is not taken as proof; the antenna id must be in the line
            // too. The closing quote in the search keeps ANT-1 from matching ANT-10.
            if (!recorded || recorded->line.find("\"antenna_id\":\"" + e.antennaId + "\"") ==
                                 std::string::npos) {
                unpaired += e.antennaId + " (" + along.Miss() + ") ";
            }
        }));
        EXPECT_EQ(unpaired, "");
        // Two tests come before the loop and two after each cut. It is a lower bound because a
        // killed entry that got far enough can be read as well.
        EXPECT_GE(read, 2 + 2 * static_cast<int>(cuts));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
