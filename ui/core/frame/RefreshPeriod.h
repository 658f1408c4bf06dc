#pragma once

// The refresh timer's period. Every place that arms the refresh timer goes through these, so a
// stored rate below one minute (or a value that was no number and became 0) always means the
// default of five minutes, and no rate can overflow the timer's milliseconds.

// The refresh rate in minutes that the timer runs at: `storedMinutes` when it is at least 1, else 5.
// Rates longer than a timer can run (about 24.8 days) are held there.
int ClampRefreshMinutes(int storedMinutes);

// The timer period for a stored rate, after the clamp.
unsigned long RefreshPeriodMilliseconds(int storedMinutes);
