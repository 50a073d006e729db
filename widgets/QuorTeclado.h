#pragma once
// Roteamento do teclado da janela principal.
//
// O programa inteiro anda pelo teclado: Esc, as setas para cima e para baixo,
// Enter, F1 a F12, Ctrl+Enter e os caracteres digitados chegam primeiro à
// janela principal, que olha o número da tela mostrada e manda a tecla para
// um botão, um controle ou um método da tela atual. As tabelas de rotas são
// dados (tela x tecla -> alvo); o despachante TQuorTeclado vê as teclas da
// janela antes dos controles (filtro de eventos da aplicação) e as executa.
//
// Os alvos são achados pelo nome:
// - botão: o componente da tela com esse objectName. Um TBotao recebe Click()
//   (roda o tratador mesmo desabilitado: quem decide se age é o tratador);
//   um QAbstractButton tem o sinal clicked emitido (QAbstractButton::click()
//   não faz nada num botão desabilitado). Sem componente com o nome, o método
//   público nome + "Click" da tela, quando existe, é chamado.
// - método da tela: slot público ou Q_INVOKABLE com esse nome, sem argumento
//   ou com um argumento (inteiro, texto ou caractere, convertido para o tipo
//   do parâmetro).
// Um alvo que a tela não tem é simplesmente pulado: a tela ainda não existe ou
// não usa aquela tecla.
#include "data/QuorTelaId.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QKeyEvent;
class QWidget;

// Propriedade do controle (bool) que o tira da volta do Enter-passa-campo: um
// botão posto no Tab para o teclado alcançá-lo, numa tela em que o Enter anda
// só pelos campos de digitar.
inline constexpr const char* ForaDaVoltaDoEnter = "ForaDaVoltaDoEnter";

// As teclas das ações da janela principal.
enum class TTecla {
    Esc,
    Cima,
    Baixo,
    Enter,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    CtrlEnter,
};

// Tecla de função n (1 a 12).
TTecla TeclaFuncao(int n);
// Nome da tecla ("Esc", "F5", "Ctrl+Enter"...).
QString NomeTecla(TTecla tecla);

// O que a rota faz.
enum class TAcaoTecla {
    Nada,              // a tecla não faz nada nesta tela
    Clica,             // clica o botão, habilitado ou não
    ClicaSeHabilitado, // clica o botão só enquanto ele está habilitado
    Foca,              // põe o foco no controle
    Alterna,           // inverte a marca da caixa de marcar
    Chama,             // chama o método da tela
    Anterior,          // registro anterior da grade (conjunto de dados da tela)
    Proximo,           // próximo registro da grade
    MostraInicio,      // a janela mostra a tela inicial
    Desloga,           // a janela sai do login (AtualizaLogin(false))
    ClicaMenu,         // clica o item do menu principal
    AbreTela,          // TelaVoltar := Voltar e abre a tela Tela
    DeixaComControle,  // nada: a tecla segue para o controle com foco
};

// Argumento de um método chamado.
enum class TArgumentoTecla {
    Nenhum,
    Inteiro,    // Numero
    Texto,      // texto atual do controle Controle da tela
    Caractere,  // o caractere digitado
};

struct TRotaTecla {
    TAcaoTecla Acao = TAcaoTecla::Nada;
    QString Alvo;    // botão, controle, método ou item de menu
    TArgumentoTecla Argumento = TArgumentoTecla::Nenhum;
    QString Controle; // argumento Texto: a caixa cujo texto vai ao método
    int Numero = 0;  // argumento Inteiro
    TTelaId Tela = TTelaId::Nenhuma;   // AbreTela: a tela
    TTelaId Voltar = TTelaId::Nenhuma; // AbreTela: o valor de TelaVoltar

    // Descrição curta ("btnNovo", "btnEditar se habilitado", "TeclaFuncao(3)",
    // "foco EditBusca", "MostraInicio"...), a mesma forma que a tabela usa.
    QString Descricao() const;
};

// Condição de um passo.
enum class TCondicaoTecla {
    Sempre,
    ComFoco,        // o controle Controle tem o foco
    BandeiraFalsa,  // a bandeira Controle da tela está falsa
};

// Um passo da rota: o primeiro passo cuja condição vale é executado.
struct TPassoTecla {
    TCondicaoTecla Condicao = TCondicaoTecla::Sempre;
    QString Controle;      // ComFoco: o controle; BandeiraFalsa: a bandeira
    TRotaTecla Rota;
    QString LigaBandeira;  // depois de agir, esta bandeira da tela fica verdadeira
};

using TRotaPassos = QList<TPassoTecla>;

// Rota de uma tecla numa tela: vazia quando a tecla não faz nada ali. Esc
// aqui é o Esc com usuário logado; Enter, o Enter da ação (só vale nas telas
// em que a troca de tela religou a ação Enter).
const TRotaPassos& RotaTecla(TTelaId tela, TTecla tecla);

// Uma regra dos caracteres digitados.
struct TRegraCaractere {
    QString Caracteres;  // letras valem em maiúscula e minúscula
    TRotaTecla Rota;
    QString SeAtivo;     // quando este controle é o ativo: nada (ele recebe o caractere)
};

// Caracteres digitados de uma tela.
struct TCaracteresTela {
    QList<TRegraCaractere> Antes;  // valem antes de qualquer teste
    QString NadaSeDesabilitado;    // este controle desabilitado (ou ausente): nada mais
    QString NadaSeFoco;            // este controle com foco: nada (o controle recebe o caractere)
    QList<TRegraCaractere> Regras;
};

// Caracteres de uma tela; nulo quando a tela deixa os caracteres em paz.
const TCaracteresTela* CaracteresTela(TTelaId tela);

// A janela que hospeda as telas, como o roteamento a vê.
class IJanelaTeclado {
public:
    virtual ~IJanelaTeclado() = default;
    virtual TTelaId TelaAtual() = 0;
    virtual QWidget* FrameAtual() = 0;
    virtual bool Logado() = 0;
    // A ação Enter está ligada (a troca de tela religou nesta tela).
    virtual bool EnterAtivo() = 0;
    virtual void SetTelaVoltar(TTelaId tela) = 0;
    virtual void AbreTela(TTelaId tela) = 0;
    virtual void MostraInicio() = 0;
    virtual void AtualizaLogin(bool logado) = 0;
    // Fecha a janela (o fechamento faz a sua pergunta).
    virtual void Fecha() = 0;
    // Clica o item do menu principal com esse nome (um item desabilitado não age).
    virtual void ClicaMenu(const QString& item) = 0;
};

// O despachante: vê as teclas da janela antes dos controles, roteia as teclas
// das ações e os caracteres digitados e faz o Enter passar ao próximo
// controle nas telas em que a ação Enter está desligada.
class TQuorTeclado : public QObject {
    Q_OBJECT
public:
    // Roteia as teclas da janela dada, com as operações de host.
    TQuorTeclado(QWidget* janela, std::unique_ptr<IJanelaTeclado> host);
    ~TQuorTeclado() override;

    // Enter passa ao próximo controle quando nenhuma ação o usa.
    bool EnterComoTab = true;

    // Tratadores das ações (true quando a tecla foi usada).
    bool ActionEscExecute();
    bool ActionCimaExecute();
    bool ActionBaixoExecute();
    bool ActionEnterExecute();
    bool ActionFExecute(int n);
    bool ActionCtrlEnterExecute();
    // Caractere digitado; QChar() na volta: o caractere foi consumido.
    void FormKeyPress(QChar& tecla);

    // Executa a tecla de ação (o mesmo que o tratador da ação).
    bool Executa(TTecla tecla);
    // Executa uma rota na tela atual; true quando agiu.
    bool ExecutaRota(const TRotaPassos& passos, QChar caractere = QChar());

    // Uma tecla que chegou a um controle da janela; true quando foi usada.
    bool TrataTecla(QWidget* alvo, QKeyEvent* evento);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    bool ExecutaAcao(const TRotaTecla& rota, QWidget* frame, QChar caractere);
    bool MoveCombo(int passo);
    QWidget* Ativo() const;
    bool EnterParaProximo(QWidget* foco);

    QPointer<QWidget> m_janela;
    std::unique_ptr<IJanelaTeclado> m_host;
    // O mesmo evento de tecla subindo pelos pais não é roteado de novo.
    const QEvent* m_evento = nullptr;
    QPointer<QWidget> m_receptor;
};
