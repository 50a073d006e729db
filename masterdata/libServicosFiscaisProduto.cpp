// O cadastro de produtos usa as descrições e as buscas de NCM e CEST das
// regras fiscais; a ligação fica aqui, feita ao carregar a biblioteca das
// telas (o programa e os testes ligam a biblioteca inteira).
#include "masterdata/controller.fiscal.h"
#include "masterdata/view.busca_cest.h"
#include "masterdata/view.busca_ncm.h"
#include "masterdata/view.produto_cadastro.h"

#include <QLineEdit>

namespace {

QString Descricao(const QString& codigo, void (IFiscalController::*find)(QString&))
{
    auto controller = NovoFiscalController();
    controller->DefinirBusca(codigo);
    QString descricao;
    ((*controller).*find)(descricao);
    return descricao;
}

template <typename TBusca>
QString Busca(QWidget* pai, const QString& texto)
{
    TBusca busca(pai);
    busca.EditBusca->setText(texto);
    busca.exec();
    return busca.CodigoSelecionado;
}

struct TLigacaoFiscalProduto {
    TLigacaoFiscalProduto()
    {
        TServicosFiscaisProduto s;
        s.DescricaoNCM = [](const QString& ncm) { return Descricao(ncm, &IFiscalController::findNCM); };
        s.DescricaoCEST = [](const QString& cest) { return Descricao(cest, &IFiscalController::findCEST); };
        s.BuscaNCM = [](QWidget* pai, const QString& texto) { return Busca<TBuscaNCMView>(pai, texto); };
        s.BuscaCEST = [](QWidget* pai, const QString& texto) { return Busca<TBuscaCestView>(pai, texto); };
        DefineServicosFiscaisProduto(std::move(s));
    }
};

const TLigacaoFiscalProduto ligacao;

} // namespace
