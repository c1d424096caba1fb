#pragma once
// The update engine's download progress window: 300 x 110, a label with the file being
// downloaded and a bar, caption "Downloading...", centred, no border icons. The engine
// shows it during a run's downloads when ShowDownloadProgress is set.
//
// Thread-safety: UI thread only.
#include "platform/gui/Forms.h"

class TLabel;
class TProgressBar;

class TProgressForm : public TForm {
    Q_OBJECT
    WL_CLASS(TProgressForm, TForm)
public:
    explicit TProgressForm(TComponent* owner);
    // Bar from 0 to size at pos, label "Downloading : <file name>".
    void SetProgress(const QString& fileName, int pos, int size);

    TLabel* Label = nullptr;
    TProgressBar* Bar = nullptr;
};
