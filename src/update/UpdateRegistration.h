#pragma once
// Registers the update engine's classes and their published properties in the property
// registry (platform/core/Properties.h). Called once at start-up after the core library's
// registration; a second call does nothing.
void RegisterUpdateClasses();
