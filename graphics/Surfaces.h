// Graphics set-up called once by start-up after the layout: the dither pattern strips, Brush, and
// the tmrGcls handler.
#pragma once
void InitSurfaces();
