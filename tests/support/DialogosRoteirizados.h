#pragma once
// Diálogos roteirizados: o apresentador dos testes.
//
// Registra cada diálogo que o programa abre (tipo, legenda, título, texto,
// opções) e devolve as respostas que o teste preparou, na ordem. Avisos,
// erros e mensagens de sucesso só têm o botão OK: são registrados sem
// precisar de resposta. Perguntas, prompts e seletores precisam de uma
// resposta preparada do mesmo tipo; sem ela o teste falha dizendo qual
// diálogo veio, e o diálogo volta como cancelado.
//
//   TEST_F(MinhaTela, Exemplo) {   // TesteComDialogos
//       dialogos.RespondeConfirma(true);
//       ...código que pergunta e depois avisa...
//       EXPECT_EQ(dialogos.Mensagens(), QStringList{"Registro salvo!"});
//   }
#include "data/QuorApresentador.h"
#include "tests/support/PastaTemporaria.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>

class QWidget;

struct TDialogoRegistrado {
    TTipoDialogo Tipo = TTipoDialogo::Aviso;
    QString Legenda;     // legenda da janela ("Aviso:", "Erro:", "Confirmação:", "Informativo:")
    QString Titulo;      // linha em negrito / título do prompt ou seletor
    QString Texto;       // corpo da mensagem
    QStringList Opcoes;  // ConfirmaOpcoes: as duas opções
    int Padrao = 0;      // ConfirmaOpcoes: botão padrão pedido; Confirma com Sim padrão: 6
    QString Inicial;     // prompts: o valor mostrado; seletores: pasta inicial; link: o endereço
    QString Filtro;      // seletores de arquivo
    bool Obrigatorio = false;
    bool Minusculo = false;
    bool Senha = false;
    bool SomenteCPF = false;
    int Minimo = 0;
    int Maximo = 0;
    int Decimais = 0;

    // Descrição de uma linha, para as mensagens de falha.
    QString Descricao() const;
};

// Para o GoogleTest mostrar os registros.
void PrintTo(const TDialogoRegistrado& d, std::ostream* saida);

class TDialogosRoteirizados final : public IApresentadorDialogos {
public:
    ~TDialogosRoteirizados() override;

    // --- respostas preparadas (na ordem em que os diálogos virão) ---
    TDialogosRoteirizados& RespondeConfirma(bool sim);
    // 6 (opção 1), 7 (opção 2) ou 2 (Cancelar ou fechar a janela).
    TDialogosRoteirizados& RespondeOpcao(int resultado);
    TDialogosRoteirizados& RespondeData(const QDate& data);
    TDialogosRoteirizados& RespondeTexto(const QString& texto);
    TDialogosRoteirizados& RespondeMemo(const QString& texto);
    // InputValor e InputInteiro (a janela de valor com 0 casas).
    TDialogosRoteirizados& RespondeValor(Currency valor);
    TDialogosRoteirizados& RespondeDoc(const QString& documento);
    TDialogosRoteirizados& RespondeAbreArquivo(const QString& arquivo);
    TDialogosRoteirizados& RespondeSalvaArquivo(const QString& arquivo);
    TDialogosRoteirizados& RespondeArquivos(const QStringList& arquivos);
    TDialogosRoteirizados& RespondePasta(const QString& pasta);
    // Teclas digitadas na calculadora antes de fechá-la ("1,,5+2=").
    TDialogosRoteirizados& RespondeCalculadora(const QString& teclas);
    // O usuário fecha o diálogo do tipo sem confirmar (Confirma: Não por Esc;
    // ConfirmaOpcoes: fechar a janela).
    TDialogosRoteirizados& Cancela(TTipoDialogo tipo);

    // --- o que aconteceu ---
    const QList<TDialogoRegistrado>& Dialogos() const { return m_dialogos; }
    QList<TDialogoRegistrado> DoTipo(TTipoDialogo tipo) const;
    // Textos (corpo) dos avisos, erros e sucessos, na ordem.
    QStringList Mensagens() const;
    // Textos dos avisos; dos erros.
    QStringList Avisos() const;
    QStringList Erros() const;
    // Último diálogo registrado (falha o teste quando não houve nenhum).
    TDialogoRegistrado Ultimo() const;
    // Respostas preparadas que nenhum diálogo usou.
    int Pendentes() const { return int(m_respostas.size()); }
    // Esquece os registros e as respostas pendentes.
    void Limpa();

    // --- IApresentadorDialogos ---
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override;
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override;
    // Registrada como Confirma, com Padrao 6 (o botão Sim); responde pelo RespondeConfirma.
    bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto) override;
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString& opcao1,
                       const QString& opcao2, int padrao) override;
    bool InputData(const QString& titulo, QDate& data) override;
    bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo, bool senha) override;
    bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) override;
    bool InputValor(const QString& titulo, Currency& valor, int decimais) override;
    bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) override;
    bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override;
    bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override;
    bool SelecionaArquivos(const QString& titulo, const QString& filtro, const QString& pastaInicial,
                           QStringList& arquivos) override;
    bool SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta) override;
    void Calculadora(const QString& titulo, IEventosCalculadora& eventos) override;
    void AbreLink(const QString& endereco) override;

private:
    struct TResposta {
        TTipoDialogo Tipo;
        bool Confirmado = true;
        int Opcao = 2;
        QString Texto{};
        QDate Data{};
        Currency Valor{};
        QStringList Lista{};
    };
    TDialogosRoteirizados& Prepara(TResposta resposta);
    // Registra o diálogo e tira a resposta do tipo; sem ela falha o teste e
    // devolve uma resposta cancelada.
    TResposta Atende(const TDialogoRegistrado& dialogo);

    QList<TDialogoRegistrado> m_dialogos;
    std::deque<TResposta> m_respostas;
};

// Põe um apresentador roteirizado no lugar do atual enquanto existe; no fim
// volta o anterior e falha o teste se sobrou resposta preparada sem uso.
class TApresentadorDeTeste {
public:
    TApresentadorDeTeste();
    ~TApresentadorDeTeste();
    TApresentadorDeTeste(const TApresentadorDeTeste&) = delete;
    TApresentadorDeTeste& operator=(const TApresentadorDeTeste&) = delete;

    TDialogosRoteirizados& operator*() { return *m_roteiro; }
    TDialogosRoteirizados* operator->() { return m_roteiro.get(); }

private:
    std::shared_ptr<TDialogosRoteirizados> m_roteiro;
    std::shared_ptr<IApresentadorDialogos> m_anterior;
};

// Base de testes com pasta do programa própria, o objeto de ferramentas novo
// (Tools) e os diálogos roteirizados em `dialogos`.
class TesteComDialogos : public TesteComPasta {
private:
    // Declarado antes de `dialogos`, que aponta para ele.
    std::shared_ptr<TDialogosRoteirizados> m_roteiro = std::make_shared<TDialogosRoteirizados>();
    std::shared_ptr<IApresentadorDialogos> m_anterior;

protected:
    void SetUp() override;
    void TearDown() override;

    TDialogosRoteirizados& dialogos = *m_roteiro;
};

// Para testar janelas modais de verdade: quando a próxima janela modal abrir
// (dentro do exec() que o teste chama em seguida), roda a ação com ela. A ação
// deve fechar a janela. Se nenhuma abrir em limiteMs, o teste falha; se a
// janela continuar aberta depois da ação por limiteMs, ela é fechada e o teste
// falha, para nenhum teste ficar parado esperando alguém.
void AoAbrirJanelaModal(std::function<void(QWidget* janela)> acao, int limiteMs = 5000);

// Para o main dos testes: põe um apresentador roteirizado como padrão do
// processo, para que nenhum teste abra (e fique esperando) uma janela de
// verdade sem querer; perguntas e prompts sem resposta preparada falham o teste.
void InstalaDialogosDeTestePadrao();
