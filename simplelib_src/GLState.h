#pragma once
// The polygon states the 3D passes switch between. Every 3D pass starts from and returns to the
// cube-face state; drawing without a texture in outline leaves through it too.

// Textured, back faces culled; front faces filled, back faces as lines where culling is off.
void applyCubeFaceState();

// Outlines in the current colour: untextured, both faces as lines, nothing culled.
void applyWireframeState();
