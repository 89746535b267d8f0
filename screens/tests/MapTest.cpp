#include "screens/tests/ScreensFixture.h"
