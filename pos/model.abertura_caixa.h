#pragma once
// Modelo das aberturas de caixa: abrir, achar, ajustar o fundo de troco e
// fechar o turno de um terminal. Cada operação usa o seu próprio TQuorDB e
// confirma na hora. Regras quebradas viram aviso (Tools->Aviso) e false.
#include "data/QuorConfigPapel.h"
#include "platform/Currency.h"

#include <QString>
#include <memory>

class QStandardItemModel;

class IAberturaCaixaModel {
public:
    virtual ~IAberturaCaixaModel() = default;

    // Aberturas de todos os terminais, abertas e fechadas.
    virtual int Quantidade() = 0;
    // ID do caixa aberto mais novo do terminal; 0 quando não há.
    virtual int CaixaAbertoDoPDV(int pdv) = 0;
    // Abre um caixa no terminal com o fundo de troco. Dois terminais com o
    // mesmo número abrindo ao mesmo tempo: só um abre.
    virtual bool Abrir(int pdv, Currency troco, int& id) = 0;
    // Fecha o caixa com os totais que a tela mostrou ao operador (receitas
    // menos estornos, despesas, em caixa). Com o caixa travado, os totais são
    // somados de novo: diferentes do que a tela mostrou (algo mudou nesse
    // meio), o caixa não fecha; aviso com os valores de agora e false. Um
    // caixa que já estava fechado não muda: aviso e false.
    virtual bool Fechar(int id, Currency receitas, Currency despesas, Currency emCaixa) = 0;
    // Soma (valor positivo) ou retira (negativo, com justificativa) do fundo
    // de troco de um caixa aberto; a mudança vai para a auditoria.
    virtual bool AjustarTroco(int id, Currency valor, const QString& justificativa) = 0;
    // Resumo de uma abertura (ID, PDV, OPERADOR, datas, horas, ABERTO, TROCO,
    // RECEITAS, DESPESAS, EM_CAIXA).
    virtual void dadosAbertura(QStandardItemModel& dados, int id) = 0;
};

class TAberturaCaixaModel final : public IAberturaCaixaModel {
public:
    TAberturaCaixaModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TAberturaCaixaModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    int Quantidade() override;
    int CaixaAbertoDoPDV(int pdv) override;
    bool Abrir(int pdv, Currency troco, int& id) override;
    bool Fechar(int id, Currency receitas, Currency despesas, Currency emCaixa) override;
    bool AjustarTroco(int id, Currency valor, const QString& justificativa) override;
    void dadosAbertura(QStandardItemModel& dados, int id) override;

private:
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IAberturaCaixaModel> NovoAberturaCaixaModel();

class TQuorDB;
// O mesmo que CaixaAbertoDoPDV, na transação de quem chama (não confirma nem
// desfaz; um erro do banco sai com a mesma mensagem). Com `travado`, o caixa
// achado sai já travado nela (PosComum::CaixaAbertoDoPDVTravado), e travado
// diz se a trava veio junto.
int CaixaAbertoDoPDVNaTransacao(TQuorDB& db, int pdv, bool* travado = nullptr);
