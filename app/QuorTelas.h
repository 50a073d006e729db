#pragma once
// A tabela das telas: para cada tela (TTelaId), a classe da tela, o que a
// troca de tela faz com ela depois de criá-la (ajustes da classe, SetID,
// SetModo, Iniciar) e se a ação Enter da janela principal volta a valer.
//
// Uma tela cujo subsistema ainda não existe aparece como TTelaPendente (um
// aviso simples). Para ligar a tela de verdade basta dar a fábrica da linha
// em QuorTelas.cpp (CriaTela<TClasse>) e, quando a tabela pede, o ajuste da
// classe; os testes e as ferramentas podem trocar a fábrica em tempo de
// execução com DefineFabricaTela.
#include "widgets/view.padrao.h"
#include "data/QuorTelaId.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;

// Cria a tela com o dono dado (a janela principal).
using TCriaTela = std::function<TPadraoView*(QWidget* dono)>;
// Ajustes da classe, feitos logo depois do construtor (SetModelo, Tipo...).
using TAjustaTela = std::function<void(TPadraoView* tela)>;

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

// Fábrica de uma classe de tela com construtor (dono).
template <class T>
TCriaTela CriaTela()
{
    return [](QWidget* dono) -> TPadraoView* { return new T(dono); };
}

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
