// What the shell hands every mode view: the shared record, a task starter
// and the session state of the workstation. A view never sees the binding
// to the library, the main window or another view.
#ifndef WS_SUPPORT_VIEW_CONTEXT_H
#define WS_SUPPORT_VIEW_CONTEXT_H

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "support/model_catalog.h"

namespace orvel {
struct TDev;
}
namespace archive {
struct RunRecord;
struct RunRevision;
struct ProtocolRecord;
}  // namespace archive

namespace arm {

// Starts a task of the link library (orvel_api.h's ORVEL_TASK_*): the
// result of SetTask, -1 while no library is bound.
using SetTaskFn = std::function<int32_t(uint32_t code, uint32_t* arg)>;

// What the verification set-up (the parameters view) offers the run view
// and the protocol. The parameters view fills these when it is created;
// every one may be empty (no set-up view), and callers check.
struct VerificationSetupLink {
    // ValidateParameters: the set-up is complete and consistent.
    std::function<bool()> parametersValid;
    // The active point set into the record (CopyToDevice); the point count.
    std::function<int()> copyPointsToDevice;
    // Enables or disables the set-up panels while a run goes on.
    std::function<void(bool enabled)> setSetupEnabled;
    // The protocol template chosen (full path), empty when none.
    std::function<QString()> templatePath;
    // The document fields of the protocol: the "amp_" controls as
    // (key with "&" in place of "amp_", text), in the protocol's order.
    std::function<std::vector<std::pair<QString, QString>>()> documentPairs;
    // The method document for a device name (the methods list).
    std::function<QString(const QString& deviceName)> methodDocument;
};

// Happenings that the shell records (the result archive); each may be
// empty. Views call them where the thing happens.
struct SessionEvents {
    // A verification, calibration or relay check has ended (run.stopped
    // when the operator stopped it before its end): the run's one copy,
    // which the archive stores and the protocol is written from.
    std::function<void(const archive::RunRecord& run)> runEnded;
    // Rows were deleted or added after the run: a revision of its table.
    std::function<void(const archive::RunRevision& revision)> runRevised;
    // A protocol of the run was written (with the revision it shows, its
    // document fields, path and SHA-256).
    std::function<void(const archive::ProtocolRecord& protocol)> protocolWritten;
    // A HART operation that changes a transmitter (parameter write, zero
    // trim, current trim, sensor trim, reset, factory recovery) ended.
    std::function<void(const QString& operation, int channel, const QString& serial, bool ok,
                       const QString& detail)>
        hartOperation;
};

// What the program settings say about the lab's records (section [Lab]).
struct LabSettings {
    QString operatorName;            // empty: the login name
    QDate calibratorDue;             // the calibrator's own calibration due date; invalid: not set
    int defaultIntervalMonths = 12;  // a transmitter's interval when its project names none
};

// What the workstation knows besides the record, for the whole run.
struct SessionState {
    // Set once from the record after binding; neither while unbound.
    bool isBrask = false;
    bool isOrvel = false;

    // Folder of the program file: a portable install's settings and
    // methods list.
    QString programFolder;
    // What ships with the program: catalogs, model codes and templates
    // (the program folder in a build tree, <prefix>/share/orvel once
    // installed); the office helper and the plug-ins (the program folder,
    // or <prefix>/lib/<multiarch>/orvel).
    QString dataFolder;
    QString helperFolder;

    // Full path of the current project file, and whether its data has been
    // edited since it was loaded or saved.
    QString projectFileName;
    bool projectChanged = false;

    // Catalog data of the connected model; reloaded at every settings read,
    // the model record dropped when the link is lost.
    std::unique_ptr<ws::ModelInfo> modelInfo;
    std::unique_ptr<ws::ErrorTable> errorTable;

    LabSettings lab;
    VerificationSetupLink setup;
    SessionEvents events;
};

// A view's whole window on the workstation. The record outlives every view:
// views are created once the library is bound and deleted before it goes.
struct ViewContext {
    orvel::TDev& dev;
    SetTaskFn setTask;
    SessionState& session;
};

}  // namespace arm

#endif
