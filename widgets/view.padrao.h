#pragma once
// TPadraoView: base de toda tela hospedada pela janela principal.
//
// A tela se encaixa no painel de telas da janela principal, aplica o estilo
// comum, declara as operações virtuais pelas quais a troca de tela passa o ID
// do registro e o modo de abertura e inicia a tela, e traz os tratadores
// padrão de entrada que as telas ligam às suas caixas de texto e combos:
// filtros de tecla e formatação e conferência ao sair de um campo.
//
// Aqui também ficam as ligações de eventos dos controles (tecla digitada,
// entrada e saída do foco), usadas pelas telas e pelas janelas de entrada.
#include "data/QuorTelaId.h"
#include "platform/DocumentosBR.h"
#include "widgets/QuorTextoTela.h" // campos, combos e estilo, que toda tela usa

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QStyleOptionViewItem;
class QTabWidget;

// --- ligações de eventos dos controles --------------------------------------

// Tecla digitada (caractere): o tratador pode trocar a tecla; QChar(0) a descarta.
using TTratadorTecla = std::function<void(QObject* sender, QChar& tecla)>;
// Entrada ou saída do foco.
using TTratadorControle = std::function<void(QObject* sender)>;

// Liga o tratador ao controle (substitui o que havia). Só os caracteres
// chegam ao tratador de tecla: os imprimíveis, Backspace (8) e Enter (13);
// setas, Delete e atalhos com Ctrl/Alt passam direto. A saída e a entrada do
// foco contam só entre controles (trocar de janela não é sair do campo).
void LigaTecla(QWidget* controle, TTratadorTecla tratador);
void LigaSaida(QWidget* controle, TTratadorControle tratador);
void LigaEntrada(QWidget* controle, TTratadorControle tratador);

// Texto de um controle qualquer (caixa de texto, combo, memo, rótulo, botão).
QString TextoControle(QWidget* controle);
void DefineTextoControle(QWidget* controle, const QString& texto);

// Cor de fundo de uma caixa de texto ou combo; uma cor inválida volta à cor padrão.
void DefineCorFundo(QWidget* controle, const QColor& cor);
QColor CorFundo(const QWidget* controle);

// Cores das conferências dos campos.
inline const QColor CorCampoValido{0xEF, 0xFB, 0xEF};   // verde claro
inline const QColor CorCampoInvalido{0xF5, 0xA9, 0xA9}; // vermelho claro

// --- abas -------------------------------------------------------------------

// Legendas das abas sem encurtar: a de mais de 12 letras com espaço vai em
// duas linhas (quebra no espaço mais perto do meio), com a legenda inteira
// numa linha na dica; as abas ficam com altura para as duas linhas. Para
// as telas de muitas abas caberem numa tela de 1024 pontos.
void AbasEmDuasLinhas(QTabWidget* abas);

// --- municípios por CEP -----------------------------------------------------

struct TMunicipioCEP {
    QString UF;
    QString Nome;
    int CodigoIBGE = 0;
};

// Consulta de municípios das telas (o banco de dados preenche).
class IFonteMunicipios {
public:
    virtual ~IFonteMunicipios() = default;
    // UF, nome e código IBGE do município de um CEP; vazio quando não acha.
    virtual std::optional<TMunicipioCEP> MunicipioPorCEP(int cep) = 0;
    // Enche o combo com os municípios da UF (código IBGE como ID do item).
    virtual void CarregaComboBoxMunicipios(QComboBox* combo, const QString& uf) = 0;
};

// Fonte atual (nula enquanto ninguém registrou: a busca por CEP não acha nada).
std::shared_ptr<IFonteMunicipios> FonteMunicipios();
void DefineFonteMunicipios(std::shared_ptr<IFonteMunicipios> fonte);

// --- painel das telas -------------------------------------------------------

// Painel de conteúdo da janela principal onde as telas se encaixam. Sem painel
// registrado (testes, telas avulsas) a tela fica no dono que recebeu.
QWidget* PainelTelas();
void DefinePainelTelas(QWidget* painel);

// --- a tela base ------------------------------------------------------------

class TPadraoView : public QFrame {
    Q_OBJECT
public:
    // Encaixa a tela no painel de telas (ou no dono) ocupando todo ele e
    // aplica o estilo comum.
    explicit TPadraoView(QWidget* dono = nullptr);
    ~TPadraoView() override;

    // Operações da troca de tela; cada tela implementa as que a troca chama
    // para ela. Na base são abstratas: chamá-las lança erro.
    virtual int GetID();
    virtual void SetID(int id);
    virtual int GetModo();
    virtual void SetModo(int modo);
    virtual void Iniciar();

    // Letras digitadas até agora no combo com foco (busca incremental).
    QString BuscaCombo;

    // Liga a dica de cada controle que tem dica (recursivo).
    void AtivaHints(QWidget* recipiente);
    // Pintura de linha de grade: cor de fundo inválida não muda nada; célula
    // selecionada fica com fundo na cor do texto e fonte branca; as demais com
    // o fundo e o texto dados.
    static void PintaLinhaGrid(QStyleOptionViewItem& opcao, const QColor& corFundo, const QColor& corTexto);

    // Combo da tela pelo nome do componente; nulo quando não há ou não é combo.
    QComboBox* ComboPorNome(const QString& nome) const;

    // Tratadores padrão de entrada.
    void PadraoValorKeyPress(QObject* sender, QChar& tecla);
    void PadraoNumeroKeyPress(QObject* sender, QChar& tecla);
    void PadraoDocKeyPress(QObject* sender, QChar& tecla);
    void PadraoFoneExit(QObject* sender);
    void PadraoCEP_Exit(QObject* sender);
    void PadraoCNPJ_CPF_Exit(QObject* sender);
    void PadraoTextoExit(QObject* sender);
    void PadraoTextoLivreExit(QObject* sender);
    void PadraoComboBoxKeyPress(QObject* sender, QChar& tecla);
    void PadraoComboBoxEnter(QObject* sender);
    void PadraoNumeroExit(QObject* sender);
    void PadraoNumeroVazioExit(QObject* sender);
    void PadraoColaCNPJ_CPF(QObject* sender);
    void PadraoValorExit(QObject* sender);
    void PadraoValor4Exit(QObject* sender);

    // Depois de formatar um CEP: com 8 dígitos, acha UF e município e preenche
    // os combos "ComboBox" + base + "UF" e "ComboBox" + base + "XMun" (ou
    // "...Municipio"), quando o município ainda está vazio.
    void PreencheUFMunicipio(QLineEdit* edit);

    // Atalhos de ligação de um tratador padrão a um controle.
    using TTeclaPadrao = void (TPadraoView::*)(QObject*, QChar&);
    using TEventoPadrao = void (TPadraoView::*)(QObject*);
    void LigaTecla(QWidget* controle, TTeclaPadrao tratador);
    void LigaSaida(QWidget* controle, TEventoPadrao tratador);
    void LigaEntrada(QWidget* controle, TEventoPadrao tratador);

protected:
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void TextoLivre(QObject* sender, bool maiusculo);
    void FormataValorCampo(QObject* sender, int decimais);
    bool m_estiloAplicado = false;
};
