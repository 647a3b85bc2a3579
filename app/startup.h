// What the program sets up before its window is created.
#ifndef PELGRIN_STARTUP_H
#define PELGRIN_STARTUP_H

class Platform;

// Title, help file, and the fonts the design names mapped to the metric-compatible
// ones installed here.
void setUpApplication(Platform& platform);

#endif
