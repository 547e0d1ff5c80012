// SPDX-License-Identifier: MIT
// Windows: the planner's installation is the current user's registry and the drives as
// they stand; there are no Wine prefixes to find or choose.
#include "prefixchoice.h"
#include "prefixescommand.h"

#include "exitcodes.h"
#include "output.h"

#include "texts.h"

namespace Cli {

Discovery::TSelection ChoosePrefix(const std::optional<std::string>&)
{
    // --prefix has no meaning here (the help says so): the machine itself.
    Discovery::TSelection selection;
    selection.Kind = Discovery::TSelectionKind::Use;
    return selection;
}

int PrefixesCommand(TReporter& reporter)
{
    const TInstallation installation { Platform::TWinePrefix({}) };
    const bool found = !installation.NoInstallation();
    if (reporter.Json()) {
        TJson prefixes = TJson::array();
        if (found)
            prefixes.push_back(TJson { { "manager", "windows" }, { "name", "current-user" },
                { "path", JsonText(installation.AgencyDir()) }, { "holdsPlanner", true },
                { "state", "planner" } });
        reporter.Document(TJson { { "prefixes", prefixes }, { "searched", TJson::array() } });
    } else if (found) {
        reporter.Out() << "windows\tcurrent-user\t" << Shown(installation.AgencyDir()) << "\tplanner\n";
    } else {
        reporter.Out() << "none\n";
    }
    return kExitDone;
}

int FailForSeveralPrefixes(const Discovery::TSelection&, TReporter& reporter)
{
    // ChoosePrefix never asks for a choice here.
    return reporter.Fail(kExitUsage, Texts::Txt(Texts::TxtNoInstallation));
}

int FailWithoutInstallation(
    const Discovery::TSelection&, const TInstallation& installation, TReporter& reporter)
{
    return reporter.Fail(kExitNoInstallation,
        installation.HiveProblem().empty() ? Texts::Txt(Texts::TxtNoInstallation)
                                           : installation.HiveProblem());
}

} // namespace Cli
