#pragma once

#include "client/shell/UMasterForm.h"
#include "client/shell/USlaveForm.h"
#include "platform/db/Error.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

// Module windows of the tests' own, standing in for the real modules in the registry.
class TTestModule : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TTestModule(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        Tool = new QAction(QStringLiteral("Команда окна"), this);
        SlaveToolBar->addAction(Tool);
        Edit = EditMenu->addAction(QStringLiteral("Правка окна"));
        ++created;
    }
    void ActivateHook() override { ++hooks; }
    QAction* Tool = nullptr;
    QAction* Edit = nullptr;
    int hooks = 0;
    static inline int created = 0;
};

class TTestModuleB : public TTestModule
{
    Q_OBJECT
public:
    using TTestModule::TTestModule;
};

class TTestModuleC : public TSlaveForm
{
    Q_OBJECT
public:
    using TSlaveForm::TSlaveForm;
};

// A module whose construction fails, as one whose data sets cannot be opened.
class TTestBroken : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TTestBroken(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        throw vorta::db::Error(QStringLiteral("Ошибка при иницилизации модуля!"));
    }
};

// Stands in for the list manager: records where "Курсы валют" moved it.
class TAppManager : public TSlaveForm
{
    Q_OBJECT
public:
    using TSlaveForm::TSlaveForm;
    Q_INVOKABLE void LocateListKind(int Key) { located.append(Key); }
    QList<int> located;
};

// A document window: keeps its key; a negative key cannot be read.
class TTestDocument : public TSlaveForm
{
    Q_OBJECT
public:
    TTestDocument(QWidget* Owner, const TModuleParams& Params) : TSlaveForm(Owner)
    {
        if (Params.Key < 0)
            throw vorta::db::Error(QStringLiteral("Ошибка при иницилизации модуля!"));
        SetDocumentKey(Params.Key);
    }
};

class TTestReceipt : public TTestDocument
{
    Q_OBJECT
public:
    using TTestDocument::TTestDocument;
};
