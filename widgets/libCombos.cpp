#include "widgets/libCombos.h"

#include "data/QuorCore.h"

#include <QComboBox>

void PoeNoCombo(QComboBox* combo, const TListaCombo& lista)
{
    if (!combo) return;
    const QString anterior = combo->currentText();
    if (lista.Limpa) combo->clear();
    for (const TItemLista& item : lista.Itens) combo->addItem(item.Texto, item.Objeto);
    switch (lista.Inicio) {
    case TListaCombo::TInicio::Primeiro:
        if (combo->count() > 0) combo->setCurrentIndex(0);
        break;
    case TListaCombo::TInicio::Nenhum:
        // O combo do Qt seleciona sozinho o primeiro item que entra.
        combo->setCurrentIndex(-1);
        break;
    case TListaCombo::TInicio::Texto:
        LocalizaCombo(combo, lista.Texto);
        break;
    case TListaCombo::TInicio::Anterior:
        LocalizaCombo(combo, anterior);
        break;
    case TListaCombo::TInicio::ID:
        SelecionaComboID(combo, lista.ID);
        break;
    }
}

namespace {

class TFonteMunicipiosBanco final : public IFonteMunicipios {
public:
    std::optional<TMunicipioCEP> MunicipioPorCEP(int cep) override
    {
        TQuorDB db;
        TMunicipioCEP r;
        if (!db.MunicipioPorCEP(cep, r.UF, r.Nome, r.CodigoIBGE)) return std::nullopt;
        return r;
    }
    void CarregaComboBoxMunicipios(QComboBox* combo, const QString& uf) override
    {
        TQuorDB db;
        PoeNoCombo(combo, db.CarregaComboBoxMunicipios(uf));
    }
};

} // namespace

std::shared_ptr<IFonteMunicipios> NovaFonteMunicipiosBanco()
{
    return std::make_shared<TFonteMunicipiosBanco>();
}
