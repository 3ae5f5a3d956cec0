/*
 * Seeds the drill figure generator from the clock's seconds since midnight.
 */
#include "ui/frame/session_seed.h"

#include "core/clock.h"
#include "core/random.h"

void SeedSessionFigures(Random& random, const Clock& clock) { random.seed(clock.secondsSinceMidnight()); }
