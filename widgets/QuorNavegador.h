#pragma once
// O que as telas dos subsistemas pedem à janela principal, sem conhecê-la:
// a troca de tela com os valores que passam de uma tela para a outra
// (INavegador) e os avisos da janela — a tela de carregamento, a impressão
// de relatórios e o vendedor na barra de estado (IAvisosJanela).
//
// A janela principal se registra nas duas ao ser criada e se retira ao ser
// destruída; os testes podem registrar uma falsa. Sem registro as telas
// seguem sem trocar de tela nem mostrar avisos.
#include "data/QuorNavegacao.h"
#include "data/QuorProgresso.h"
#include "data/QuorTelaId.h"

#include <QString>
#include <QVariantMap>

class QAbstractItemModel;
class TPadraoView;

// Filtro guardado pela lista de vendas; o primeiro membro diz se há filtro
// guardado. Os demais valores são da lista de vendas.
struct TFiltroVendas {
    bool Salvo = false;
    QVariantMap Valores;
};

class INavegador : public INavegacao {
public:
    // A tela aberta e o objeto dela (nulo quando não há tela de verdade).
    virtual TTelaId TelaAberta() const = 0;
    virtual TPadraoView* FrameAberto() const = 0;
    virtual void MostraInicio() = 0;

    // A tela que o "Voltar" das listas abre (o início, a menos que o caixa
    // tenha aberto a lista).
    virtual TTelaId TelaDeVolta() const = 0;
    virtual void DefineTelaDeVolta(TTelaId tela) = 0;

    // O ID que a tela sendo aberta recebeu (SetID).
    virtual int IDPassado() const = 0;

    // Cadastro aberto a partir de outra tela: a tela que ele reabre ao
    // terminar e o ID que ela recebe.
    virtual TTelaId TelaDeRetorno() const = 0;
    virtual int IDDeRetorno() const = 0;
    virtual void DefineRetorno(TTelaId tela, int id) = 0;

    // Registro escolhido no cadastro, que a tela de retorno põe em foco.
    virtual int IDEscolhido() const = 0;
    virtual void DefineIDEscolhido(int id) = 0;

    // Filtro da lista de vendas guardado enquanto ela abre outra tela.
    virtual void GuardaFiltroVendas(const TFiltroVendas& filtro) = 0;
    // Devolve o filtro guardado e o esquece.
    virtual TFiltroVendas RetiraFiltroVendas() = 0;
};

class IAvisosJanela : public IPainelCarregando {
public:
    // Mostra ou esconde a tela de carregamento (a janela fica desabilitada
    // enquanto ela aparece); animaBarra anima a barra sem posição conhecida.
    virtual void Carregando(bool mostrar, bool animaBarra) = 0;
    // Título e linha de situação da tela de carregamento.
    virtual void MostraTituloCarregando(const QString& titulo) = 0;
    virtual void MostraDescricaoCarregando(const QString& texto) = 0;
    // Redesenha a janela já (antes de um trabalho longo na thread da interface).
    virtual void Redesenha() = 0;
    // Impressão de um modelo de relatório com os dados (ajustes em mm).
    virtual void ImprimeRelatorio(const QString& arquivo, const QAbstractItemModel* dados, double x = 0,
                                  double y = 0) = 0;
    // Vendedor da venda em curso, na barra de estado.
    virtual void MostraVendedor(const QString& nome) = 0;
};

// Os registrados (nulos sem janela principal).
INavegador* Navegador();
void DefineNavegador(INavegador* navegador);
IAvisosJanela* AvisosJanela();
void DefineAvisosJanela(IAvisosJanela* avisos);

// A camada "Carregando" da janela registrada: ligada com o título, ou
// desligada; e a sua linha de detalhe. Sem janela, nada acontece.
void MostraCarregando(bool ligado, const QString& titulo);
void MostraDetalheCarregando(const QString& texto);
