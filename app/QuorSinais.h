#pragma once
// Pedidos de encerramento do sistema operacional (SIGTERM no fim da sessão ou
// no desligamento, SIGINT do Ctrl+C num terminal, SIGHUP do terminal ou da
// sessão que fechou): o tratador só anota o
// pedido num pipe; o laço de eventos o entrega como o sinal Encerrar, e o
// programa fecha como numa saída comum, sem perguntas.
#include <QObject>

#include <atomic>

class QSocketNotifier;

class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisEncerramento(QObject* pai = nullptr);
    ~TSinaisEncerramento() override;

    // Põe os tratadores de SIGTERM, SIGINT e SIGHUP. A biblioteca do Firebird põe os
    // dela na primeira conexão (e com eles o processo não sai mais): chame de
    // novo depois que o banco foi aberto para que os deste objeto valham.
    void Instala();
    // Prazo final da saída: passados ms depois desta chamada o processo
    // termina de qualquer jeito (uma pergunta ou tarefa que não termina não
    // segura o fim da sessão; o banco do Firebird continua íntegro).
    static void PrazoFinal(int ms);
    // Pedidos recebidos até agora.
    int Pedidos() const { return m_pedidos; }
    // Verdadeiro desde que um pedido chegou ao tratador (antes de o laço de
    // eventos entregá-lo): quem trabalha numa thread consulta isto para parar
    // no próximo passo e não abrir pergunta nem mensagem de erro. Volta a
    // falso quando o objeto que instalou os tratadores é destruído.
    static bool PedidoRecebido();
    // O mesmo pedido, para quem para uma ferramenta no meio (o isql da
    // criação do banco, o gfix da verificação).
    static const std::atomic<bool>* Pedido();
    // Põe de novo os tratadores, se algum objeto já os instalou (a biblioteca
    // do Firebird troca os tratadores ao abrir a primeira conexão, também
    // numa thread de trabalho). Sem objeto instalado não faz nada.
    static void Reinstala();
    // O fim do processo começou: os tratadores deste programa ficam até ele
    // terminar (também depois da destruição do objeto), e um novo pedido só é
    // anotado. Sem objeto instalado não faz nada.
    static void MantemAteOFimDoProcesso();

signals:
    void Encerrar(int sinal);

private:
    void Le();
    QSocketNotifier* m_aviso = nullptr;
    int m_pedidos = 0;
};
