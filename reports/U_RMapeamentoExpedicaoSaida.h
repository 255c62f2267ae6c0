#pragma once
#include "ui/guard.h"

#include <QDialog>

// The shipping-departure mapping report window. For now an empty window, so that the module's
// open path runs end to end; its filters, statements and report come with the report itself.
class TF_RMapeamentoExpedicaoSaida : public kv::ui::Guarded<QDialog> {
    Q_OBJECT
public:
    explicit TF_RMapeamentoExpedicaoSaida(QWidget* parent = nullptr);
};
