#pragma once

#include "client/shell/UMasterForm.h"
#include "client/shell/USlaveForm.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/tree/DBTreeView.h"

#include <QStringList>

// Module windows of the tests' own, named as the real ones, so that GetAppValue and "Печать"
// treat them as those windows. Each data set named in the list holds one row whose IDKey is
// given; the windows are built from these parts as the real ones will be.
namespace standin {

inline vorta::db::MemoryDataSet* KeyedDataSet(QObject* owner, const QString& name, QVariant key)
{
    auto* dataSet = new vorta::db::MemoryDataSet(owner);
    dataSet->setName(name);
    dataSet->addDataField(QStringLiteral("IDKey"), vorta::db::FieldType::Integer);
    dataSet->addDataField(QStringLiteral("TEXT"), vorta::db::FieldType::String, 40);
    dataSet->setInitialRows({{key, name}});
    dataSet->open();
    return dataSet;
}

class TCatalogForm : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TCatalogForm(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        L0 = KeyedDataSet(this, QStringLiteral("CommodityL0"), 10);
        KeyedDataSet(this, QStringLiteral("CommodityL1"), 11);
        KeyedDataSet(this, QStringLiteral("CommodityL2"), 12);
        KeyedDataSet(this, QStringLiteral("Commodity"), 13);
        Tree = new vorta::tree::DBTreeView(this);
        Tree->setObjectName(QStringLiteral("CatalogTree"));
        Tree->setLevels({{L0, vorta::tree::LabelTemplate(QStringLiteral("TEXT")), -1}});
        Tree->reload();
        Tree->selectCurrent(0);
    }
    vorta::db::MemoryDataSet* L0 = nullptr;
    vorta::tree::DBTreeView* Tree = nullptr;
};

class TInventoryForm : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TInventoryForm(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        KeyedDataSet(this, QStringLiteral("InventoryList"), 20);
        KeyedDataSet(this, QStringLiteral("CommodityL0Inv"), 21);
        KeyedDataSet(this, QStringLiteral("CommodityL1Inv"), 22);
        KeyedDataSet(this, QStringLiteral("CommodityL2Inv"), 23);
        KeyedDataSet(this, QStringLiteral("CommodityInv"), 24);
    }
};

class TFormPayment : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TFormPayment(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        KeyedDataSet(this, QStringLiteral("CustomerL1"), 30);
        KeyedDataSet(this, QStringLiteral("Customer"), 31);
        KeyedDataSet(this, QStringLiteral("OrderListPay"), 32);
    }
};

class TOrderList : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TOrderList(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        KeyedDataSet(this, QStringLiteral("Customer"), 40);
        // A row whose key is null: GetAppValue gives null.
        KeyedDataSet(this, QStringLiteral("OrderList"), QVariant());
    }
};

class TOrderListRequest : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TOrderListRequest(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        KeyedDataSet(this, QStringLiteral("OrderListRequest"), 50);
    }
};

// The sale list: its document list is Invoice04.
class TFormInvoice04 : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TFormInvoice04(QWidget* Owner = nullptr) : TSlaveForm(Owner)
    {
        List = KeyedDataSet(this, QStringLiteral("Invoice04"), 60);
    }
    vorta::db::MemoryDataSet* List = nullptr;
};

// Document windows: they show the document they were opened with.
class TDocumentStandIn : public TSlaveForm
{
    Q_OBJECT
public:
    TDocumentStandIn(QWidget* Owner, const TModuleParams& Params) : TSlaveForm(Owner)
    {
        SetDocumentKey(Params.Key);
    }
};

class TFormDealerShip04 : public TDocumentStandIn
{
    Q_OBJECT
public:
    using TDocumentStandIn::TDocumentStandIn;
};

class TFormDealerShip01 : public TDocumentStandIn
{
    Q_OBJECT
public:
    using TDocumentStandIn::TDocumentStandIn;
};

class TFormOrderContent : public TDocumentStandIn
{
    Q_OBJECT
public:
    using TDocumentStandIn::TDocumentStandIn;
};

class TFormOrderContentRequest : public TDocumentStandIn
{
    Q_OBJECT
public:
    using TDocumentStandIn::TDocumentStandIn;
};

} // namespace standin
