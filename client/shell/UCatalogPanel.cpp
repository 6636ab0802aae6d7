/*
 * Keeps the one registered factory for catalogue panels and creates panels through it.
 */
#include "client/shell/UCatalogPanel.h"

namespace {

TCatalogPanel::Factory& PanelFactory()
{
    // Built on first use, so registration during static start-up already finds it.
    static TCatalogPanel::Factory factory;
    return factory;
}

} // namespace

void TCatalogPanel::RegisterPanel(Factory Create)
{
    PanelFactory() = std::move(Create);
}

TCatalogPanel* TCatalogPanel::Create(QWidget* Owner, const QString& SettingsSection,
                                     const TModuleContext& Context)
{
    return PanelFactory() ? PanelFactory()(Owner, SettingsSection, Context) : nullptr;
}
