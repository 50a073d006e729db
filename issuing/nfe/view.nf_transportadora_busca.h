#pragma once
// Busca de transportadora (modal): as transportadoras já usadas em notas
// anteriores, por nome ou documento, para a tela de edição da NF copiar para
// a nota sem redigitar. Não há cadastro próprio de transportadoras: a lista
// vem da tabela NF (INFModel::getTransportadoras, no máximo 30 linhas).
#include "masterdata/view.busca_base.h"

#include <QString>

// Dados de uma transportadora escolhida (XNome vazio: nada escolhido).
struct TDadosTransportadora {
    QString CNPJCPF;
    QString IE;
    QString XNome;
    QString XEnder;
    QString XMun;
    QString UF;
};

class TBuscaTransportadoraView : public TBuscaBaseView {
    Q_OBJECT
public:
    explicit TBuscaTransportadoraView(QWidget* pai = nullptr);

    // Preenchida só pela seleção; quem chama lê depois de fechar.
    TDadosTransportadora Transportadora;

protected:
    void Pesquisa(const QString& texto) override;
    void GuardaEscolha(int linha) override;
};
