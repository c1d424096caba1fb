#pragma once
// Where tests keep the pictures a person looks at: WIRELOOK_ARTIFACTS_DIR when set, else
// "artifacts" beside the test program. The folder is made when missing.
#include <QString>

QString ArtifactsFolder();
