#pragma once

// The outcome of one guess. Saves and records store it as its integer value, so the values are fixed.
enum class GuessStatus : int {
    Skip = 0,
    Wrong = 1,
    Partial = 2,
    Correct = 3,
};
