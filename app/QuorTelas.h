#pragma once
// A tabela das telas: para cada tela (TTelaId), a classe da tela, o que a
// troca de tela faz com ela depois de criá-la (ajustes da classe, SetID,
// SetModo, Iniciar) e se a ação Enter da janela principal volta a valer.
//
// As classes das telas dos subsistemas não aparecem aqui: cada subsistema
// registra as fábricas das suas (widgets/QuorFabricaTelas.h) e a tabela as
// busca ao ser montada. Uma tela sem fábrica aparece como TTelaPendente (um
// aviso simples). Os testes e as ferramentas podem trocar a fábrica em tempo
// de execução com DefineFabricaTela.
#include "widgets/QuorFabricaTelas.h"
#include "widgets/view.padrao.h"
#include "data/QuorTelaId.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;

struct TTela {
    TTelaId Id = TTelaId::Nenhuma;
    QString Classe;      // classe da tela
    QString Descricao;   // o que a tela é
    bool UsaID = false;  // SetID com IDTela
    bool UsaModo = false; // SetModo com ModoTela
    bool Inicia = true;  // Iniciar
    bool AcaoEnter = false; // a ação Enter volta a valer nesta tela
    TCriaTela Cria;      // vazia: tela ainda não construída (TTelaPendente)
    TAjustaTela Ajusta;  // ajustes da classe (só para a tela de verdade)

    bool TemTela() const { return Id != TTelaId::Nenhuma; }
    bool Pendente() const { return Id != TTelaId::Nenhuma && !Cria; }
};

// Linha da tabela; nulo para um valor fora da tabela.
const TTela* Tela(TTelaId tela);
// Troca a fábrica (e o ajuste) de uma tela; uma fábrica vazia volta à da tabela.
void DefineFabricaTela(TTelaId tela, TCriaTela cria, TAjustaTela ajusta = {});
// Telas ainda mostradas como pendentes, em ordem.
QList<TTelaId> TelasPendentes();

// Tela de um subsistema que ainda não está no programa: mostra o nome da tela
// e diz que ela ainda não está disponível. Aceita ID e modo e os devolve.
class TTelaPendente : public TPadraoView {
    Q_OBJECT
public:
    TTelaPendente(const TTela& tela, QWidget* dono);

    int GetID() override { return m_id; }
    void SetID(int id) override { m_id = id; }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override { m_modo = modo; }
    void Iniciar() override {}

    TTelaId Id() const { return m_tela; }
    QString Texto() const;

private:
    TTelaId m_tela = TTelaId::Nenhuma;
    int m_id = 0;
    int m_modo = 0;
    QLabel* m_titulo = nullptr;
    QLabel* m_aviso = nullptr;
};
