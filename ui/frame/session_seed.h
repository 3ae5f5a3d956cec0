#pragma once
// The figures of a drill window: the generator the drills draw them from is seeded from the
// time of day whenever a drill window is built, so that figures differ from one opening of
// the window to the next. The frame calls it once, as it builds itself.
class Clock;
class Random;

void SeedSessionFigures(Random& random, const Clock& clock);
