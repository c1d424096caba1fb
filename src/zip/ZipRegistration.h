#pragma once
// Registers the archive component, its options and their published properties in the
// property registry (platform/core/Properties.h), and starts the hash registry. Called once
// at start-up; a second call does nothing.
void RegisterZipClasses();
