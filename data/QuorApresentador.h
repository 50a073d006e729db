#pragma once
// Apresentador dos diálogos do objeto de ferramentas.
//
// Todo aviso, erro, pergunta, prompt, seletor de arquivo ou pasta, calendário,
// calculadora e link passa por um único apresentador. No programa é o
// apresentador Qt (caixas de mensagem, janelas de entrada, seletores de arquivo ...);
// nos testes é um apresentador roteirizado que registra cada diálogo e devolve
// a resposta preparada pelo teste. Nenhum modelo, controlador ou serviço abre
// uma janela por conta própria: só o apresentador abre.
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum class TTipoDialogo {
    Aviso,
    Erro,
    Confirma,
    ConfirmaOpcoes,
    Sucesso,
    InputData,
    InputTexto,
    InputMemo,
    InputValor,
    InputDoc,
    AbreArquivo,
    SalvaArquivo,
    SelecionaArquivos,
    SelecionaPasta,
    Calculadora,
    AbreLink,
};

// Nome do tipo ("Aviso", "ConfirmaOpcoes" ...), para mensagens de teste e log.
QString NomeTipoDialogo(TTipoDialogo tipo);

// Eventos da calculadora, na ordem em que ela os dispara depois de tratar
// cada tecla: primeiro o visor mudou (quando mudou), depois a tecla.
class IEventosCalculadora {
public:
    virtual ~IEventosCalculadora() = default;
    virtual void VisorAlterado(double valor) = 0;
    virtual void TeclaPressionada(QChar tecla) = 0;
};

class IApresentadorDialogos {
public:
    virtual ~IApresentadorDialogos() = default;

    // Mensagem com um só botão OK. tipo: Aviso, Erro ou Sucesso.
    virtual void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo,
                          const QString& texto) = 0;
    // Sim / Não (padrão Não); true só com Sim.
    virtual bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) = 0;
    // Sim / Não com Sim como padrão (Enter responde Sim; Esc, Não): a pergunta
    // em que o Não por hábito faria mal. Sem versão própria, é a Confirma.
    virtual bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto)
    {
        return Confirma(legenda, titulo, texto);
    }
    // Três botões: opcao1 (6), opcao2 (7) e "Cancelar" (2). padrao 6 ou 7
    // escolhe o botão padrão; outro valor deixa "Cancelar" como padrão.
    // Devolve 6, 7 ou 2 (fechar a janela dá 2).
    virtual int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto,
                               const QString& opcao1, const QString& opcao2, int padrao) = 0;

    // Prompts: true quando o usuário confirmou; a resposta vai no argumento.
    virtual bool InputData(const QString& titulo, QDate& data) = 0;
    virtual bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo,
                            bool senha) = 0;
    virtual bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) = 0;
    virtual bool InputValor(const QString& titulo, Currency& valor, int decimais) = 0;
    virtual bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio,
                          bool somenteCPF) = 0;

    // Seletores. filtro no formato "Descrição|*.ext;*.ext2|Outra|*.*";
    // pastaInicial vazia deixa a escolha ao diálogo.
    virtual bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) = 0;
    virtual bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) = 0;
    virtual bool SelecionaArquivos(const QString& titulo, const QString& filtro,
                                   const QString& pastaInicial, QStringList& arquivos) = 0;
    virtual bool SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta) = 0;

    // Mostra a calculadora (modal) e avisa os eventos até ela fechar.
    virtual void Calculadora(const QString& titulo, IEventosCalculadora& eventos) = 0;
    // Abre o endereço no programa padrão do sistema e volta na hora.
    virtual void AbreLink(const QString& endereco) = 0;
};

// Um apresentador sem ninguém para responder: toda pergunta fica com Não (ou
// Cancelar) e todo prompt ou seletor, cancelado; calculadora e endereço não
// abrem nada. Quem deriva dele diz o que faz com as mensagens e responde só
// às perguntas que conhece.
class TApresentadorSemResposta : public IApresentadorDialogos {
public:
    bool Confirma(const QString&, const QString&, const QString&) override { return false; }
    int ConfirmaOpcoes(const QString&, const QString&, const QString&, const QString&, const QString&, int) override
    {
        return 2;
    }
    bool InputData(const QString&, QDate&) override { return false; }
    bool InputTexto(const QString&, QString&, bool, bool, bool) override { return false; }
    bool InputMemo(const QString&, QString&, int, int) override { return false; }
    bool InputValor(const QString&, Currency&, int) override { return false; }
    bool InputDoc(const QString&, QString&, bool, bool) override { return false; }
    bool AbreArquivo(const QString&, const QString&, QString&) override { return false; }
    bool SalvaArquivo(const QString&, const QString&, QString&) override { return false; }
    bool SelecionaArquivos(const QString&, const QString&, const QString&, QStringList&) override { return false; }
    bool SelecionaPasta(const QString&, const QString&, QString&) override { return false; }
    void Calculadora(const QString&, IEventosCalculadora&) override {}
    void AbreLink(const QString&) override {}
};

// Apresentador atual do processo. Sem nenhum definido, é o da fábrica padrão
// (o apresentador Qt, que a biblioteca das telas registra ao carregar); sem
// fábrica, um apresentador sem janelas que escreve as mensagens na saída de
// erro e cancela toda pergunta. Numa thread de trabalho de uma tela
// (TDialogosNaThreadDaJanela), cada diálogo vai para o apresentador atual da
// thread da janela, e a resposta volta.
std::shared_ptr<IApresentadorDialogos> Apresentador();
// Troca o apresentador atual (nullptr volta ao padrão) e devolve o anterior.
std::shared_ptr<IApresentadorDialogos> DefineApresentador(std::shared_ptr<IApresentadorDialogos> novo);

// Uma mensagem guardada por TMensagensGuardadas.
struct TMensagemGuardada {
    TTipoDialogo Tipo = TTipoDialogo::Aviso;
    QString Legenda;
    QString Titulo;
    QString Texto;
};

// Enquanto existe, as mensagens (aviso, erro, sucesso) pedidas na thread que
// o criou não abrem janela: ficam guardadas para depois, quando nenhuma
// transação segura mais linhas do banco (uma janela aberta no meio prenderia
// o contador de notas ou o estoque das outras estações enquanto o operador
// não a fecha). Toda pergunta ou prompt no meio fica sem resposta
// (cancelado) e é guardado como aviso, para não sumir. Quem cria o escopo
// solta as mensagens (Solta) e as mostra depois da transação; as que sobram
// no escopo mais de fora vão para a saída de erro.
class TMensagensGuardadas {
public:
    TMensagensGuardadas();
    ~TMensagensGuardadas();
    TMensagensGuardadas(const TMensagensGuardadas&) = delete;
    TMensagensGuardadas& operator=(const TMensagensGuardadas&) = delete;
    // Tira as mensagens guardadas até agora (o escopo segue guardando).
    std::vector<TMensagemGuardada> Solta();

private:
    friend class TApresentadorGuardando;
    std::vector<TMensagemGuardada> m_mensagens;
    TMensagensGuardadas* m_anterior = nullptr;
};
// Mostra as mensagens guardadas, na ordem, pelo apresentador atual.
void MostraMensagensGuardadas(const std::vector<TMensagemGuardada>& mensagens);

using TFabricaApresentador = std::shared_ptr<IApresentadorDialogos> (*)();
// Fábrica do apresentador padrão (posta pela biblioteca das telas).
void DefineApresentadorPadrao(TFabricaApresentador fabrica);

// Filtro de arquivos "Descrição|*.a;*.b|Todos|*.*" no formato do Qt
// ("Descrição (*.a *.b);;Todos (*)").
QString ConverteFiltroArquivos(const QString& filtro);

// Motor da calculadora (sem janela): recebe as teclas "0"-"9", ",", "+", "-",
// "x", "/", "%", "=", "C" (limpa) e Backspace (8), e mantém o visor. Avisa os
// eventos depois de tratar cada tecla. A janela da calculadora e o apresentador
// de testes usam o mesmo motor.
class TMotorCalculadora {
public:
    explicit TMotorCalculadora(IEventosCalculadora* eventos = nullptr) : m_eventos(eventos) {}

    void Tecla(QChar tecla);
    void Teclas(const QString& teclas);

    double Valor() const { return m_visor; }
    // Texto do visor com "," decimal ("1,5", "0", "-3").
    QString TextoVisor() const;

private:
    void MudaVisor(double valor);
    void Calcula();

    IEventosCalculadora* m_eventos = nullptr;
    double m_visor = 0;
    double m_acumulado = 0;
    QChar m_operacao;          // operação pendente ("+", "-", "x", "/") ou vazia
    QString m_digitando;       // número sendo digitado ("" = nenhum)
    bool m_novoNumero = true;  // a próxima tecla de dígito começa um número novo
    bool m_temOperando = false; // entrou um número depois da última operação
};
