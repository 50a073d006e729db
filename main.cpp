// Balvex: o bloco do programa.
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/BancoDanificado.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/QuorControles.h"
#include "app/QuorSinais.h"
#include "app/view.principal.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

namespace {

// BALVEX_AVISA_CARGA=1: avisa na saída de erro quando a partida termina (os
// testes do programa inteiro e as medições esperam por isto, também na
// montagem de produção). Sem a variável, nada é escrito.
void PreparaAvisoCarga(TPrincipalView& janela)
{
    if (qgetenv("BALVEX_AVISA_CARGA").isEmpty()) return;
    QObject::connect(&janela, &TPrincipalView::CarregamentoTerminado, &janela, [] {
        std::fprintf(stderr, "carregamento terminado\n");
        std::fflush(stderr);
    });
}

} // namespace

#ifndef NDEBUG
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

// Montagem de desenvolvimento: BALVEX_TELA=<número> abre a tela no fim da
// carga e BALVEX_CAPTURA=<arquivo.png> grava a imagem da janela e fecha o
// programa (scripts/screenshot.sh). Não existe na montagem de produção, que
// não abre tela nenhuma sem login.
void PreparaCaptura(TPrincipalView& janela)
{
    const QByteArray tela = qgetenv("BALVEX_TELA");
    const QString captura = QString::fromLocal8Bit(qgetenv("BALVEX_CAPTURA"));
    if (tela.isEmpty() && captura.isEmpty()) return;
    QObject::connect(&janela, &TPrincipalView::CarregamentoTerminado, &janela, [&janela, tela, captura] {
        // Sem gerenciador de janelas (Xvfb) a janela não maximiza: ocupa a
        // tela à mão, para a captura mostrar o que o usuário vê.
        if (QScreen* s = janela.screen()) janela.setGeometry(s->availableGeometry());
        bool ok = false;
        TTelaId id = TTelaId::Nenhuma;
        // BALVEX_MODO=<n>: o modo do cadastro aberto (1 = novo), como a lista o passa.
        // A troca de tela vai na fila, depois da que a carga já pediu (que
        // limpa o modo).
        const QByteArray modo = qgetenv("BALVEX_MODO");
        if (TelaDoNumero(tela.toInt(&ok), id) && ok)
            QTimer::singleShot(0, &janela, [&janela, id, modo] {
                if (!modo.isEmpty()) janela.DefineModoTela(modo.toInt());
                janela.AbreTela(id);
            });
        // BALVEX_ACAO=<nome do item de menu>: o item é acionado (a janela que
        // ele abre é a capturada).
        const QString acao = QString::fromLocal8Bit(qgetenv("BALVEX_ACAO"));
        if (!acao.isEmpty())
            if (auto* item = janela.findChild<QAction*>(acao)) QTimer::singleShot(0, item, &QAction::trigger);
        if (captura.isEmpty()) return;
        QTimer::singleShot(1500, &janela, [&janela, captura] {
            // BALVEX_ABA=<n>[,<m>...]: a aba n do primeiro grupo de abas à vista,
            // depois a aba m do primeiro grupo à vista dentro dela, e assim por diante.
            const QList<QByteArray> abas = qgetenv("BALVEX_ABA").split(',');
            QWidget* dentro = &janela;
            for (const QByteArray& a : abas) {
                bool numero = false;
                const int indice = a.toInt(&numero);
                if (!numero) break;
                QTabWidget* grupo = nullptr;
                for (QTabWidget* g : dentro->findChildren<QTabWidget*>())
                    if (g->isVisible()) {
                        grupo = g;
                        break;
                    }
                if (!grupo || indice < 0 || indice >= grupo->count()) break;
                grupo->setCurrentIndex(indice);
                std::fprintf(stderr, "aba: %s\n", qPrintable(grupo->tabText(indice)));
                dentro = grupo->currentWidget();
            }
            QCoreApplication::processEvents();
            QWidget* modal = qEnvironmentVariableIsEmpty("BALVEX_ACAO") ? nullptr : QApplication::activeModalWidget();
            QWidget* alvo = modal ? modal : &janela;
            const bool gravou = alvo->grab().save(captura, "PNG");
            std::fprintf(stderr, "%s %s\n", gravou ? "captura gravada:" : "falha ao gravar a captura:",
                         qPrintable(captura));
            janela.SaidaConfirmada = true;
            QCoreApplication::exit(gravou ? 0 : 1);
        });
    });
}

// Montagem de desenvolvimento: BALVEX_SAIDA_COM_BACKUP=1 faz, no fim da
// carga, a saída que o usuário confirma depois de ter entrado (o backup da
// saída começa e a janela fecha quando ele terminar). Os testes do programa
// inteiro mandam os sinais do sistema durante esse backup.
void PreparaSaidaComBackup(TPrincipalView& janela)
{
    if (qgetenv("BALVEX_SAIDA_COM_BACKUP") != "1") return;
    QObject::connect(&janela, &TPrincipalView::CarregamentoTerminado, &janela, [&janela] {
        QTimer::singleShot(0, &janela, [&janela] {
            janela.HouveLogin = true;
            std::fprintf(stderr, "saida com backup\n");
            std::fflush(stderr);
            if (janela.SaiDepoisDaConfirmacao()) {
                janela.SaidaConfirmada = true;
                janela.close();
            }
        });
    });
}

// Montagem de desenvolvimento: BALVEX_LIMITE_VERIFICACAO_MS=<ms> fixa o tempo
// limite da verificação do banco (a do backup da saída e a da partida), que
// na produção vem do tamanho do arquivo: os testes do banco estragado não
// esperam minutos pelo gfix preso.
void PreparaLimiteVerificacao()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("BALVEX_LIMITE_VERIFICACAO_MS").toLongLong(&ok);
    if (ok && ms > 0) DefineLimiteVerificacao(ms);
}

} // namespace
#endif

namespace {
// Tempo máximo entre o pedido de encerramento do sistema e o fim do processo.
// Passado o prazo o processo sai de qualquer jeito; o backup da saída que
// ainda estivesse gravando só deixa o seu arquivo provisório (nunca um com
// nome de backup), que o próximo backup ou a próxima partida apagam.
constexpr int PrazoSaidaPorPedidoMs = 20000;

// O fim do processo, com a janela e as threads do programa já terminadas: a
// biblioteca do Firebird é encerrada com os tratadores de sinal do programa no
// lugar, e o processo sai sem as rotinas de saída das bibliotecas (a do
// Firebird encerraria de novo, numa thread dela, enquanto as bibliotecas são
// descarregadas). Um pedido de encerramento que chega agora só é anotado.
[[noreturn]] void TerminaProcesso(int resultado)
{
    TSinaisEncerramento::Reinstala();
    EncerraClienteFirebird();
    TSinaisEncerramento::Reinstala();
    std::fflush(nullptr);
    ::_exit(resultado);
}

// O programa inteiro: a janela, o laço de eventos e a liberação dos objetos
// globais; volta com o código de saída.
int Executa(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Balvex"));
    InstalaTraducoesQt();
    InstalaRegrasDosControles();
    // A pasta de travas do Firebird (dentro da pasta do programa) antes de
    // qualquer conexão ou ferramenta do Firebird; o que um processo morto no
    // meio deixou nela sai agora.
    PreparaAmbienteFirebird();

    // Fim da sessão, desligamento, Ctrl+C ou o terminal que fechou: fecha como
    // numa saída comum (um backup da saída em andamento é interrompido, sem
    // deixar arquivo com nome de backup).
    TSinaisEncerramento sinais;
    sinais.Instala();

    int resultado = 0;
    try {
#ifndef NDEBUG
        PreparaLimiteVerificacao();
#endif
        TPrincipalView janela;
        QObject::connect(&sinais, &TSinaisEncerramento::Encerrar, &janela, [&janela] {
            TSinaisEncerramento::PrazoFinal(PrazoSaidaPorPedidoMs);
            janela.EncerraPorPedidoDoSistema();
        });
        // A biblioteca do Firebird troca os tratadores na primeira conexão.
        QObject::connect(&janela, &TPrincipalView::CarregamentoTerminado, &sinais, [&sinais] { sinais.Instala(); });
        PreparaAvisoCarga(janela);
#ifndef NDEBUG
        PreparaCaptura(janela);
        PreparaSaidaComBackup(janela);
#endif
        janela.show();
        // Com a moldura já conhecida, a janela inteira cabe na tela.
        AjustaJanelaNaTela(&janela);
        resultado = app.exec();
    } catch (const std::exception& e) {
        // Falha ao criar a janela (configurações ilegíveis, por exemplo).
        const QString texto = dynamic_cast<const EQuor*>(&e) ? static_cast<const EQuor&>(e).Mensagem()
                                                              : QString::fromUtf8(e.what());
        if (Tools) {
            Tools->Erro(QStringLiteral("Balvex"), QStringLiteral("Erro Inesperado: ") + texto);
        } else {
            QMessageBox::critical(nullptr, QStringLiteral("Erro:"), QStringLiteral("Erro Inesperado: ") + texto);
        }
        resultado = 1;
    }
    FinalizaQuorCore();
    // Daqui ao fim do processo os tratadores de sinal do programa ficam.
    TSinaisEncerramento::MantemAteOFimDoProcesso();
    return resultado;
}

} // namespace

int main(int argc, char* argv[])
{
    TerminaProcesso(Executa(argc, argv));
}
