// The eleven tests of the yearly testing: their codes (also the raw-result
// column names) and their widths in the fixed-column results string.
#pragma once

#include <array>

namespace gibomer {

inline constexpr int TestCount = 11;

// Indexed 1..11 by the test number; entry 0 is unused.
inline constexpr std::array<const char*, TestCount + 1> TestCodes = {
    "", "ATV", "ATT", "AKG", "DPR", "SDM", "PON", "DT", "PRE", "VZG", "T60", "T600"};

// The unit of each test's raw result, as the exchange files and the norm files give it.
inline constexpr std::array<const char*, TestCount + 1> TestUnits = {
    "", "mm", "0,1 kg", "mm", "št.", "cm", "0,1 s", "št.", "cm", "s", "0,1 s", "s"};

// What each test measures, as the teachers call it.
inline constexpr std::array<const char*, TestCount + 1> TestNames = {"",
                                                                     "telesna višina",
                                                                     "telesna teža",
                                                                     "kožna guba nadlahti",
                                                                     "dotikanje plošče z roko",
                                                                     "skok v daljino z mesta",
                                                                     "premagovanje ovir nazaj",
                                                                     "dviganje trupa",
                                                                     "predklon na klopici",
                                                                     "vesa v zgibi",
                                                                     "tek na 60 m",
                                                                     "tek na 600 m"};

inline constexpr std::array<int, TestCount + 1> TestWidths = {0, 4, 3, 2, 2, 3, 3, 2, 2, 3, 3, 3};

// Tests 4..11 are the motor tests that make up XT.
inline constexpr int FirstMotorTest = 4;

// Tests whose T-score falls as the raw value rises (skinfold, obstacle course, runs).
constexpr bool scoreFallsWithValue(int test)
{
    return test == 3 || test == 6 || test == 10 || test == 11;
}

} // namespace gibomer
