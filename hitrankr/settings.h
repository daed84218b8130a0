// Capacity limits and the run's settings, fixed by the dialogue.
#pragma once

#include <cstdint>

namespace hitrankr {

inline constexpr int variableSlots = 15;  // 14 predictors plus the group code of a record
inline constexpr int maximumPredictors = variableSlots - 1;
inline constexpr int bestCapacity = 280;
inline constexpr int subjectCapacity = 1000;
inline constexpr int maximumForced = maximumPredictors - 1;

// A clock reading as the system gives it.
struct ClockTime {
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  std::int16_t hundredths = 0;
};

struct RunSettings {
  std::int16_t predictorCount = 0;                   // p, 1..14
  std::int16_t forcedCount = 0;                      // 0..p-1
  std::int16_t forcedVariables[maximumForced] = {};  // in the order typed, each 1..p
  std::int16_t groupOneCode = 0;
  std::int16_t groupTwoCode = 0;
  std::int16_t bestTotal = 0;    // at most bestCapacity
  std::int16_t bestPerSize = 0;  // at most bestCapacity / p
  double missingCode = 0.0;
  char dataFileName[64] = {};
  char dataFormat[20][8] = {};  // each: 4 typed characters and 4 blanks
  double priors[2] = {0.5, 0.5};
  double logPriorRatio = 0.0;  // ln(prior two / prior one): the classification cut-off
  ClockTime beginTime;
};

}  // namespace hitrankr
