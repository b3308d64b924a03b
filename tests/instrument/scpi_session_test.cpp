/*
 * Checks how instrument answers become numbers or reasons, how cold and hot readings become a Y
 * factor, which commands a preset stands for, and how a session talks to an instrument. The first
 * three are plain calls compared with tables or hand-worked figures. The session tests run against
 * a scripted transport instead of a real connection: a query moves the next scripted answer into a
 * queue, the session reads its lines from there, and the lines it sent are kept for comparison. A
 * script therefore has to list its answers in the order the session asks: identity, one error
 * check per set-up command, then readings.
 */
#include "instrument/scpi_session.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>

namespace qlr::instrument {
namespace {

TEST(ScpiAnswers, NumbersErrorsGarbageAndNoMeasurement) {
    struct Row {
        const char* line;
        Unit unit;
        std::optional<double> value;
        const char* error; // the start of the reason
    };
    // Several rows sit on either side of a border. In dBm, 99.5 passes and 100.5 does not; -998.99
    // is a number out of range, while -999 counts as no measurement; 9.89E37 is out of range,
    // while 9.9E37 counts as no valid reading. Watts are held to the same dBm limits: 1e-30 W is
    // -270 dBm and passes, 1e-320 W is about -3170 dBm and fails. Blanks around the number and a
    // trailing carriage return are accepted, a unit after it is not.
    const Row rows[] = {
        {"-95.123", Unit::kDbm, -95.123, ""},
        {"+1.234E-03\r", Unit::kWatt, 1.234e-3, ""},
        {"  -97.5  ", Unit::kDbmPerHz, -97.5, ""},
        {"-299.5", Unit::kDbm, -299.5, ""},
        {"+99.5", Unit::kDbm, 99.5, ""},
        {"-998.99", Unit::kDbmPerHz, std::nullopt,
         "the instrument answered '-998.99', outside what an analyser or meter reads (-300 to "
         "+100 dBm)"},
        {"100.5", Unit::kDbm, std::nullopt, "the instrument answered '100.5', outside"},
        {"1e-320", Unit::kWatt, std::nullopt, "the instrument answered '1e-320', outside"},
        {"9.89E37", Unit::kWatt, std::nullopt, "the instrument answered '9.89E37', outside"},
        {"1.0E-30", Unit::kWatt, 1e-30, ""},
        {"-113,\"Undefined header\"", Unit::kDbm, std::nullopt,
         "the instrument answered an error: -113,\"Undefined header\""},
        {"-95.1 dBm", Unit::kDbm, std::nullopt,
         "the instrument answered '-95.1 dBm', not a number"},
        {"", Unit::kDbm, std::nullopt, "the instrument answered '', not a number"},
        {"nan", Unit::kDbm, std::nullopt, "the instrument answered 'nan', not a number"},
        {"9.91E37", Unit::kDbm, std::nullopt,
         "the instrument answered '9.91E37' (no valid reading)"},
        {"9.9E37", Unit::kWatt, std::nullopt,
         "the instrument answered '9.9E37' (no valid reading)"},
        {"0", Unit::kWatt, std::nullopt, "the instrument answered '0', a power of 0 W or less"},
        {"-1.0E-03", Unit::kWatt, std::nullopt,
         "the instrument answered '-1.0E-03', a power of 0 W"},
        {"-999", Unit::kDbm, std::nullopt, "the instrument answered '-999' (no measurement)"},
        {"-1000.5", Unit::kDbmPerHz, std::nullopt,
         "the instrument answered '-1000.5' (no measurement)"},
    };
    for (const Row& row : rows) {
        const Answer answer = ParseAnswer(row.line, row.unit);
        // The comparison covers both outcomes: an expected nullopt matches only an answer without
        // a value, so a refused line that still carried a number would fail here.
        EXPECT_EQ(answer.value, row.value) << row.line;
        // Searching backwards from position 0 can match only at the start, so a row may give just
        // the first words of a long reason. An empty string matches whatever the reason is.
        EXPECT_EQ(answer.error.rfind(row.error, 0), 0u) << row.line << ": " << answer.error;
    }
    // One differing reading among the three is enough to keep the warning away.
    EXPECT_TRUE(StaleSeriesWarning({-95.5, -95.5, -95.5}));
    EXPECT_FALSE(StaleSeriesWarning({-95.5, -95.5, -95.4}));
    EXPECT_FALSE(StaleSeriesWarning({-95.5})) << "one reading says nothing";
}

TEST(YFactor, MeansOfLinearPowerAndThePairs) {
    // Cold -100 and -100 dBm/Hz (1e-10 mW/Hz each), hot -97 and -96 dBm/Hz.
    const auto y = ComputeY({-100, -100}, {-97, -96}, Unit::kDbmPerHz);
    // Stops the test here if there is no result, since the lines below dereference it.
    ASSERT_TRUE(y);
    const double hot = (std::pow(10, -9.7) + std::pow(10, -9.6)) / 2;
    EXPECT_NEAR(y->yDb, 10 * std::log10(hot / 1e-10), 1e-12);
    // Averaging the decibels instead would give 3.5; the mean of the linear powers is pulled
    // towards the stronger reading, hence 3.5287.
    EXPECT_NEAR(y->yDb, 3.5287,
                1e-4); // 10 log10((10^0.3 + 10^0.4) / 2)
    // Pairs go by index, first cold with first hot: -97 less -100 is 3 dB, -96 less -100 is 4 dB.
    ASSERT_EQ(y->pairsDb.size(), 2u);
    EXPECT_NEAR(y->pairsDb[0], 3.0, 1e-12);
    EXPECT_NEAR(y->pairsDb[1], 4.0, 1e-12);

    // Watts are linear already: 2 mW over 1 mW is 3.0103 dB.
    EXPECT_NEAR(ComputeY({1e-3}, {2e-3}, Unit::kWatt)->yDb, 3.0103, 1e-4);
    EXPECT_FALSE(ComputeY({-100}, {}, Unit::kDbm)) << "pairs must match";
    // The cold power is the divisor of the ratio, so zero has to give no result rather than an
    // infinite one.
    EXPECT_FALSE(ComputeY({0}, {1e-3}, Unit::kWatt)) << "no power on cold sky";
}

TEST(Presets, EachFamilysSyntaxWithASingleSweepPerReading) {
    struct Row {
        const char* name;
        std::vector<std::string> setup;
        const char* query;
        Unit unit;
    };
    // The set-up turns continuous sweeping off, so the INIT in a marker query starts one sweep and
    // *WAI holds back the question after it until that sweep is done. Without the wait the answer
    // could belong to an unfinished sweep. The names without a maker give the same commands as
    // their keysight counterparts.
    const Row rows[] = {
        {"keysight-noise-marker",
         {":INIT:CONT OFF", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS"},
         ":INIT:IMM;*WAI;:CALC:MARK1:Y?",
         Unit::kDbmPerHz},
        {"noise-marker",
         {":INIT:CONT OFF", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS"},
         ":INIT:IMM;*WAI;:CALC:MARK1:Y?",
         Unit::kDbmPerHz},
        {"rs-noise-marker",
         {"INIT:CONT OFF", "CALC:MARK1 ON", "CALC:MARK1:FUNC:NOIS ON"},
         "INIT;*WAI;:CALC:MARK1:FUNC:NOIS:RES?",
         Unit::kDbmPerHz},
        {"keysight-channel-power", {":CONF:CHP", ":INIT:CONT OFF"}, ":READ:CHP:CHP?", Unit::kDbm},
        {"channel-power", {":CONF:CHP", ":INIT:CONT OFF"}, ":READ:CHP:CHP?", Unit::kDbm},
        {"rs-channel-power",
         {"INIT:CONT OFF", "CALC:MARK:FUNC:POW:SEL CPOW"},
         "INIT;*WAI;:CALC:MARK:FUNC:POW:RES? CPOW",
         Unit::kDbm},
        {"power-meter", {"UNIT:POW W"}, "MEAS?", Unit::kWatt},
    };
    for (const Row& row : rows) {
        const std::optional<Preset> preset = PresetFromName(row.name);
        ASSERT_TRUE(preset) << row.name;
        const Commands commands = CommandsFor(*preset);
        EXPECT_EQ(commands.setup, row.setup) << row.name;
        EXPECT_EQ(commands.query, row.query) << row.name;
        EXPECT_EQ(commands.unit, row.unit) << row.name;
    }
    // The custom preset passes the caller's own set-up command and query through unchanged.
    const Commands custom = CommandsFor(Preset::kCustom, "SENS:AVER ON", "READ?");
    EXPECT_EQ(custom.setup, std::vector<std::string>{"SENS:AVER ON"});
    EXPECT_EQ(custom.query, "READ?");
    EXPECT_FALSE(PresetFromName("oscilloscope"));
}

// A transport that answers as an instrument does: each query (a line ending in "?") makes
// the next scripted answer arrive (a query holds a "?"); "\n" in one answer is several lines; lines
// in "early" are there before anything is asked.
class Replay final : public Transport {
public:
    // Answers not yet asked for, one entry per query, used up from the front.
    std::deque<std::string> script;
    // Lines ready to be read. Tests also push to it directly, to play an instrument that talks
    // unasked.
    std::deque<std::string> arrived;
    std::vector<std::string> sent;
    bool opc = false; // answers a query ending in ";*OPC?" with ";1" after its answer
    bool SendLine(const std::string& line, std::string&) override {
        sent.push_back(line);
        // A command without a question mark uses up no answer. Once the script is empty a query is
        // still recorded as sent, but nothing arrives, so the next read on an empty queue times
        // out.
        if (line.find('?') != std::string::npos && !script.empty()) {
            std::string answer = script.front();
            script.pop_front();
            // The suffix is six characters long; the length test keeps the subtraction from
            // wrapping round on a shorter line.
            if (opc && line.size() > 6 && line.substr(line.size() - 6) == ";*OPC?") {
                // Added before the answer is split, so with several lines it is the last one that
                // carries the mark.
                answer += ";1";
            }
            // Queues every line that ends in a line feed; what is left over is queued after the
            // loop. "-70.5\n-61.5;1" becomes "-70.5" and then "-61.5;1".
            for (std::size_t lf = answer.find('\n'); lf != std::string::npos;
                 lf = answer.find('\n')) {
                arrived.push_back(answer.substr(0, lf));
                answer.erase(0, lf + 1);
            }
            arrived.push_back(answer);
        }
        return true;
    }
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override {
        // Nothing is waited for: an empty queue fails at once, and the timeout appears only in the
        // message.
        if (arrived.empty()) {
            error = "timed out after " + std::to_string(timeout.count()) + " ms";
            return false;
        }
        line = arrived.front();
        arrived.pop_front();
        return true;
    }
};

TEST(Session, GreetingSetupCheckedAndReadings) {
    Replay replay;
    // One identity, three error checks for the preset's three set-up commands, then two answers
    // for readings. The third reading finds the script empty and times out.
    replay.script = {"Maker,Model,1,2", "+0,\"No error\"", "+0,\"No error\"",
                     "+0,\"No error\"", "-95.5",           "-113,\"Undefined header\""};
    Session session(replay, std::chrono::milliseconds(300));
    std::string error;
    EXPECT_EQ(session.Identify(error), "Maker,Model,1,2");
    const Commands commands = CommandsFor(Preset::kKeysightNoiseMarker);
    ASSERT_TRUE(session.Setup(commands, error)) << error;
    EXPECT_EQ(session.Read(commands, error), -95.5);
    EXPECT_FALSE(session.Read(commands, error));
    EXPECT_EQ(error, "the instrument answered an error: -113,\"Undefined header\"");
    EXPECT_FALSE(session.Read(commands, error));
    EXPECT_EQ(error, "timed out after 300 ms");
    const std::string q = ":INIT:IMM;*WAI;:CALC:MARK1:Y?";
    // The first reading asks for *OPC?'s "1"; this instrument gives none: plain queries on.
    EXPECT_EQ(replay.sent,
              (std::vector<std::string>{"*IDN?", "*CLS", ":INIT:CONT OFF", "SYST:ERR?",
                                        ":CALC:MARK1:STAT ON", "SYST:ERR?", ":CALC:MARK1:FUNC NOIS",
                                        "SYST:ERR?", q + ";*OPC?", q, q}));
}

// With *OPC?'s "1" after each answer, a line without it is another's: dropped with a
// warning however late it comes, never a reading, and no reading is one answer behind.
TEST(Session, EachAnswerIsMatchedToItsOwnQuery) {
    const Commands commands = CommandsFor(Preset::kKeysightChannelPower);
    Replay replay;
    replay.opc = true;
    // The preset has two set-up commands, so two error checks come between the identity and the
    // reading. The bare "0" counts as no error.
    replay.script = {"Maker,Model,1,2", "+0,\"No error\"", "0", "-60.25"};
    Session session(replay, std::chrono::milliseconds(300));
    std::string error;
    ASSERT_TRUE(session.Identify(error));
    ASSERT_TRUE(session.Setup(commands, error)) << error;
    EXPECT_EQ(session.Read(commands, error), -60.25);
    replay.arrived.push_back("STATUS:READY"); // came late, after the answer
    // Written out from here: "-70.5" comes before the answer that carries the "1".
    replay.opc = false;
    // Two ways the mark can come: joined to the value by a semicolon, or on a line of its own
    // after it.
    replay.script = {"-70.5\n-61.5;1", "-62.5\n1"};
    EXPECT_EQ(session.Read(commands, error), -61.5) << error;
    EXPECT_EQ(session.Read(commands, error), -62.5) << "the value, then \"1\" on its own line";
    // Warnings come in the order the lines were dropped: first the one already waiting before the
    // query, then the one ahead of the marked answer.
    EXPECT_EQ(
        session.TakeWarnings(),
        (std::vector<std::string>{"a line the instrument sent unasked was dropped: 'STATUS:READY'",
                                  "a line the instrument sent unasked was dropped: '-70.5'"}));
    // An instrument that has given the mark goes on being asked for it, unlike the one above that
    // fell back to plain queries.
    EXPECT_EQ(replay.sent.back(), ":READ:CHP:CHP?;*OPC?");
}

// SYST:ERR?'s answer in the forms instruments give: the number at its start is the error.
TEST(Session, SetUpErrorsInEveryForm) {
    // A single set-up command, so the script needs just one error answer and the message can name
    // only 'A'.
    const Commands commands{{"A"}, "Q?", Unit::kDbm};
    struct Row {
        const char* answer;
        const char* error; // empty: no error
    };
    // "0x" starts with a zero but is no number followed by a comma or the end, so it must not pass
    // as "no error".
    for (const Row& row :
         {Row{"0", ""}, Row{"+0,No error", ""}, Row{"+0,\"No error\"", ""},
          Row{"-113,Undefined header", "the instrument refused 'A': -113,Undefined header"},
          Row{"No error", "the instrument answered 'No error' to SYST:ERR? after 'A'"},
          Row{"0x", "the instrument answered '0x' to SYST:ERR? after 'A'"}}) {
        Replay replay;
        replay.script = {"Maker", row.answer};
        Session session(replay, std::chrono::milliseconds(300));
        std::string error;
        ASSERT_TRUE(session.Identify(error));
        // An empty expected reason means set-up has to succeed; the text of the error is compared
        // only when it fails.
        EXPECT_EQ(session.Setup(commands, error), !*row.error) << row.answer;
        EXPECT_EQ(*row.error ? error : "", row.error);
    }
}

TEST(Session, NothingStrayIsTakenAsAReadingAndASetUpErrorNamesItsCommand) {
    const Commands commands = CommandsFor(Preset::kRsChannelPower);
    {
        // A greeting before *IDN?, an extra line after an answer: drained, never read.
        Replay replay;
        replay.arrived = {"Welcome"};
        // The fourth entry arrives as two lines at once. The spare one must be gone before the
        // next answer is taken, or every later reading would lag one behind.
        replay.script = {"Maker,Model,1,2", "0,\"No error\"", "0,\"No error\"", "-60.25\n-60.25",
                         "-61.5"};
        Session session(replay, std::chrono::milliseconds(300));
        std::string error;
        EXPECT_EQ(session.Identify(error), "Maker,Model,1,2");
        ASSERT_TRUE(session.Setup(commands, error)) << error;
        EXPECT_EQ(session.Read(commands, error), -60.25);
        EXPECT_EQ(session.Read(commands, error), -61.5) << "not the second line of the first";
    }
    {
        // The second set-up command is unknown to this instrument.
        Replay replay;
        // The first command passes its check and the second is refused, so the message has to name
        // the second.
        replay.script = {"Maker,Model,1,2", "0,\"No error\"", "-113,\"Undefined header\""};
        Session session(replay, std::chrono::milliseconds(300));
        std::string error;
        ASSERT_TRUE(session.Identify(error));
        EXPECT_FALSE(session.Setup(commands, error));
        EXPECT_EQ(error, "the instrument refused 'CALC:MARK:FUNC:POW:SEL CPOW': "
                         "-113,\"Undefined header\"");
    }
}

} // namespace
} // namespace qlr::instrument
