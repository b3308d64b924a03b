#include "instrument/scpi_session.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>

namespace qlr::instrument {
namespace {

TEST(ScpiAnswers, NumbersErrorsAndGarbage) {
    struct Row {
        const char* line;
        std::optional<double> value;
        const char* error; // the start of the reason
    };
    const Row rows[] = {
        {"-95.123", -95.123, ""},
        {"+1.234E-03\r", 1.234e-3, ""},
        {"  -97.5  ", -97.5, ""},
        {"-113,\"Undefined header\"", std::nullopt,
         "the instrument answered an error: -113,\"Undefined header\""},
        {"-95.1 dBm", std::nullopt, "the instrument answered '-95.1 dBm', not a number"},
        {"", std::nullopt, "the instrument answered '', not a number"},
        {"nan", std::nullopt, "the instrument answered 'nan', not a number"},
        {"9.91E37", std::nullopt, "the instrument answered '9.91E37' (no valid reading)"},
    };
    for (const Row& row : rows) {
        const Answer answer = ParseAnswer(row.line);
        EXPECT_EQ(answer.value, row.value) << row.line;
        EXPECT_EQ(answer.error.rfind(row.error, 0), 0u) << row.line << ": " << answer.error;
    }
}

TEST(YFactor, MeansOfLinearPowerAndThePairs) {
    // Cold -100 and -100 dBm/Hz (1e-10 mW/Hz each), hot -97 and -96 dBm/Hz.
    const auto y = ComputeY({-100, -100}, {-97, -96}, Unit::kDbmPerHz);
    ASSERT_TRUE(y);
    const double hot = (std::pow(10, -9.7) + std::pow(10, -9.6)) / 2;
    EXPECT_NEAR(y->yDb, 10 * std::log10(hot / 1e-10), 1e-12);
    EXPECT_NEAR(y->yDb, 3.5287,
                1e-4); // 10 log10((10^0.3 + 10^0.4) / 2)
    ASSERT_EQ(y->pairsDb.size(), 2u);
    EXPECT_NEAR(y->pairsDb[0], 3.0, 1e-12);
    EXPECT_NEAR(y->pairsDb[1], 4.0, 1e-12);

    // Watts are linear already: 2 mW over 1 mW is 3.0103 dB.
    EXPECT_NEAR(ComputeY({1e-3}, {2e-3}, Unit::kWatt)->yDb, 3.0103, 1e-4);
    EXPECT_FALSE(ComputeY({-100}, {}, Unit::kDbm)) << "pairs must match";
    EXPECT_FALSE(ComputeY({0}, {1e-3}, Unit::kWatt)) << "no power on cold sky";
}

TEST(Presets, WhatEachSends) {
    const Commands marker = CommandsFor(Preset::kNoiseMarker);
    EXPECT_EQ(marker.query, ":CALC:MARK1:Y?");
    EXPECT_EQ(marker.unit, Unit::kDbmPerHz);
    EXPECT_EQ(marker.setup.back(), ":CALC:MARK1:FUNC NOIS");
    EXPECT_EQ(CommandsFor(Preset::kPowerMeter).query, "MEAS:POW?");
    EXPECT_EQ(CommandsFor(Preset::kPowerMeter).unit, Unit::kWatt);
    const Commands custom = CommandsFor(Preset::kCustom, "SENS:AVER ON", "READ?");
    EXPECT_EQ(custom.setup, std::vector<std::string>{"SENS:AVER ON"});
    EXPECT_EQ(custom.query, "READ?");
    EXPECT_EQ(PresetFromName("channel-power"), Preset::kChannelPower);
    EXPECT_FALSE(PresetFromName("oscilloscope"));
}

// A transport that replays answers; a failing one says why.
class Replay final : public Transport {
public:
    std::deque<std::string> answers;
    std::vector<std::string> sent;
    bool SendLine(const std::string& line, std::string&) override {
        sent.push_back(line);
        return true;
    }
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override {
        if (answers.empty()) {
            error = "timed out after " + std::to_string(timeout.count()) + " ms";
            return false;
        }
        line = answers.front();
        answers.pop_front();
        return true;
    }
};

TEST(Session, GreetingSetupAndReadings) {
    Replay replay;
    replay.answers = {"Maker,Model,1,2", "-95.5", "-113,\"Undefined header\""};
    Session session(replay, std::chrono::milliseconds(300));
    std::string error;
    EXPECT_EQ(session.Identify(error), "Maker,Model,1,2");
    const Commands commands = CommandsFor(Preset::kNoiseMarker);
    ASSERT_TRUE(session.Setup(commands, error));
    EXPECT_EQ(session.Read(commands, error), -95.5);
    EXPECT_FALSE(session.Read(commands, error));
    EXPECT_EQ(error, "the instrument answered an error: -113,\"Undefined header\"");
    EXPECT_FALSE(session.Read(commands, error));
    EXPECT_EQ(error, "timed out after 300 ms");
    EXPECT_EQ(replay.sent,
              (std::vector<std::string>{"*IDN?", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS",
                                        ":CALC:MARK1:Y?", ":CALC:MARK1:Y?", ":CALC:MARK1:Y?"}));
}

} // namespace
} // namespace qlr::instrument
