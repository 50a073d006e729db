// Mede quanto o cliente espera no caixa quando a autorizadora falha: Ctrl+Enter
// na tela de fechamento de uma venda marcada para NFC-e, até o DANFCe gravado
// em PDF, pelos mesmos controladores que a tela chama, com o prazo do caixa
// de fábrica. A autorizadora é falsa, em 127.0.0.1, e falha de cada jeito:
// recusa a conexão; aceita e nunca responde (nem ao TLS); recebe a nota,
// guarda e responde depois do prazo (a consulta também); recebe, guarda e
// perde a resposta (a consulta responde). O caixa responde a pergunta da
// contingência com o Enter (o botão padrão) e não dá CPF.
//
// Saída: counter_outage_refused_seconds, counter_outage_blackhole_seconds,
// counter_outage_late_answer_seconds e counter_outage_lost_answer_seconds
// <valor> s. Alvo: cada um no máximo 15. Sai com código 1 quando uma venda
// fica sem DANFCe, ou não termina com um documento só, autorizado ou em
// contingência (tpEmis 9).
#include "app/view.principal.h"
#include "bench/ApoioBench.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "pos/model.abertura_caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "widgets/libBotao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace {

constexpr int Terminal = 1;
constexpr int Produto = 501;
constexpr double Alvo = 15.0;

using Relogio = std::chrono::steady_clock;

[[noreturn]] void Falha(const QString& texto)
{
    std::fprintf(stderr, "counter_outage: %s\n", texto.toUtf8().constData());
    std::exit(1);
}

int Inteiro(const QString& sql)
{
    TQuorDB db;
    db.OpenSQL(sql);
    return db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
}

// O caixa: mensagens na saída de erro; o Enter na pergunta com Sim como
// padrão; não em toda outra pergunta e nenhum CPF.
class TCaixaComEnter final : public TApresentadorSemResposta {
public:
    void Mensagem(TTipoDialogo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        std::fprintf(stderr, "%s %s\n%s\n", legenda.toUtf8().constData(), titulo.toUtf8().constData(),
                     texto.toUtf8().constData());
    }
    bool ConfirmaSim(const QString&, const QString&, const QString&) override
    {
        ++Perguntas;
        return true;
    }

    int Perguntas = 0;
};

TRespostaHttps Calada()
{
    TRespostaHttps r;
    r.Segurar = true;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto caixa = std::make_shared<TCaixaComEnter>();
    DefineApresentadorPadrao(nullptr);
    DefineApresentador(caixa);
    struct TCaso {
        const char* nome;
        // Espera o prazo do caixa inteiro: fora da medida mínima.
        bool esperaOPrazo = false;
        double segundos = 0;
        bool medido = false;
    };
    TCaso casos[] = {{"refused"}, {"blackhole", true}, {"late_answer", true}, {"lost_answer"}};
    int buraco = -1;
    try {
        TPastaTemporaria pasta;
        TBancoTeste banco(true);
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        if (!certs.Ok()) Falha(QStringLiteral("certificados de teste: ") + certs.Erro());
        TServidorHttpsFalso::TOpcoes simultaneas;
        simultaneas.Simultaneas = true;
        simultaneas.LimiteSegundos = 600;
        SefazFalsa::TAutorizadora sefaz(simultaneas);
        if (!sefaz.servidor.Ok()) Falha(QStringLiteral("autorizadora falsa: ") + sefaz.servidor.Erro());
        // O que a autorizadora guardou (chave -> digest), como a de verdade.
        QMap<QString, QString> guardadas;
        QString modo;
        sefaz.envios = {[&] {
            if (modo == QLatin1String("late_answer")) {
                guardadas.insert(sefaz.chave, sefaz.digest);
                return Calada();
            }
            if (modo == QLatin1String("lost_answer")) {
                guardadas.insert(sefaz.chave, sefaz.digest);
                return SefazFalsa::TAutorizadora::Perdida()();
            }
            guardadas.insert(sefaz.chave, sefaz.digest);
            return SefazFalsa::Soap(SefazFalsa::RetEnvi(
                104, QStringLiteral("Lote processado"),
                SefazFalsa::ProtNFe(sefaz.chave, 100, QStringLiteral("Autorizado o uso da NF-e"), sefaz.digest,
                                    QStringLiteral("135260000000001"))));
        }};
        sefaz.consultaPorChave = [&](const QString& chave) {
            if (modo == QLatin1String("late_answer")) return Calada();
            return SefazFalsa::Soap(SefazFalsa::RetConsSit(chave, guardadas.contains(chave) ? 100 : 217,
                                                           guardadas.value(chave)));
        };

        IniciaQuor();
        IniciaConfig();
        NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
        Config->SetNFAtiva65(true);
        Config->SetCaixaEmitirDocumento(2);
        Config->SetCupomComFiscal(false);
        Config->SetTermicaImpressora(QString());
        EmpresaTesteNasConfiguracoes();
        banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') "
                                     "MATCHING (CAMPO)"));
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                     "UCOM, QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (%1, 1, 1, "
                                     "1, '%1', 'PRODUTO %1', '22021000', 'UN', 1, 7.5, 0, 1000000, 0, TRUE, FALSE)")
                          .arg(Produto));

        // O servidor de cada caso: a autorizadora falsa, uma porta fechada, ou
        // uma porta que aceita a conexão e nunca responde.
        buraco = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof end;
        if (buraco < 0 || ::bind(buraco, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 ||
            ::listen(buraco, 16) != 0 || ::getsockname(buraco, reinterpret_cast<sockaddr*>(&end), &tam) != 0)
            Falha(QStringLiteral("porta calada"));
        const QString enderecoBuraco = QStringLiteral("https://127.0.0.1:%1").arg(ntohs(end.sin_port));
        QString endereco = sefaz.servidor.Endereco();
        DefinePreparoComponente([&endereco](TDoxDFe& c) {
            c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
            c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        });

        auto janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->Logado = true;
        Config->CarregaConfig();
        RegistraPonteNF();
        // O DANFCe vai para o PDF (sem impressora), sem a visualização.
        Config->SetDANFCeSaida(2);
        TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
        Config->SetTerminal(Terminal);
        Config->SetUsuarioID(1);
        Config->SetUsuarioNome(QStringLiteral("GERENTE"));
        janela->show();
        QApplication::setActiveWindow(janela.get());
        if (!QTest::qWaitForWindowActive(janela.get())) Falha(QStringLiteral("a janela principal não ficou ativa"));
        int idCaixa = 0;
        if (!NovoAberturaCaixaModel()->Abrir(Terminal, Currency(100), idCaixa)) Falha(QStringLiteral("o caixa não abriu"));

        for (TCaso& caso : casos) {
            if (caso.esperaOPrazo && bench::MedidaMinima()) continue;
            caso.medido = true;
            {
                std::lock_guard<std::mutex> g(sefaz.trava);
                modo = QString::fromLatin1(caso.nome);
            }
            endereco = modo == QLatin1String("refused")     ? QStringLiteral("https://127.0.0.1:9")
                       : modo == QLatin1String("blackhole") ? enderecoBuraco
                                                            : sefaz.servidor.Endereco();
            banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, "
                                         "VALOR, QTD, DESCONTO, DATA, HORA) SELECT %1, 1, 1, ID, XPROD, VENDA, 2, 0, "
                                         "CURRENT_DATE, CURRENT_TIME FROM PRODUTOS WHERE ID = %2")
                              .arg(Terminal)
                              .arg(Produto));
            janela->TelaVoltar = TTelaId::Caixa;
            janela->TrocaTela(TTelaId::FechamentoVenda);
            auto* tela = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
            if (!tela) Falha(QStringLiteral("a tela de fechamento da venda não abriu"));
            janela->TelaVoltar = TTelaId::Caixa;
            tela->ComboBoxFormaPagamento->setCurrentIndex(tela->ComboBoxFormaPagamento->findData(1));
            emit tela->ComboBoxFormaPagamento->activated(tela->ComboBoxFormaPagamento->currentIndex());
            tela->btnRegistrarPagamentoClick();
            if (!tela->btnFecharVenda->isEnabled()) Falha(QStringLiteral("o pagamento não fechou a venda"));
            QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
            const auto inicio = Relogio::now();
            QTest::keyClick(alvo, Qt::Key_Return, Qt::ControlModifier);
            caso.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();

            // A NF que ficou na venda tem o DANFCe em PDF.
            const int idVenda = Inteiro(QStringLiteral("SELECT MAX(ID) FROM VENDAS"));
            int idNF = 0, modelo = 0, numero = 0;
            QDate data;
            if (!NovoNFModel()->vendaVinculada(idVenda, idNF, modelo, numero, data) || modelo != 65)
                Falha(QStringLiteral("%1: a venda %2 ficou sem NFC-e").arg(modo).arg(idVenda));
            std::shared_ptr<INF> nf;
            NovoNFModel()->find(idNF, nf);
            const QString pdf = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/") +
                                                               nf->GetCHAVE().trimmed() + QStringLiteral("-nfe.pdf"));
            if (!QFile::exists(pdf)) Falha(QStringLiteral("%1: a NFC-e %2 ficou sem DANFCe").arg(modo).arg(numero));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Cada venda termina com um documento só: a NFC-e autorizada, ou a de
        // contingência (tpEmis 9) com a versão guardada na fila do envio em
        // segundo plano (a mesma condição da fila).
        {
            TQuorDB db;
            db.OpenSQL(QStringLiteral(
                "SELECT V.ID, COUNT(N.ID), SUM(CASE WHEN N.SITUACAO = 2 OR (N.TPEMIS = 9 AND N.SITUACAO IN (1, 3) AND "
                "EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID AND (E.RESULTADO = 4 OR (E.RESULTADO = 0 AND "
                "E.TPEMIS = 9)))) THEN 1 ELSE 0 END), LIST(N.SITUACAO || '/' || N.TPEMIS) FROM VENDAS V LEFT JOIN NF "
                "N ON N.ID_VENDA = V.ID GROUP BY V.ID ORDER BY V.ID"));
            int vendas = 0;
            for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
                ++vendas;
                const int documentos = db.Query.Fields(1).AsInteger();
                const int validos = db.Query.Fields(2).AsInteger();
                if (documentos != 1 || validos != 1)
                    Falha(QStringLiteral("a venda %1 terminou com %2 documento(s) (situação/tpEmis: %3); devia ter "
                                         "um só, autorizado ou em contingência (tpEmis 9)")
                              .arg(db.Query.Fields(0).AsInteger())
                              .arg(documentos)
                              .arg(db.Query.Fields(3).AsString()));
            }
            const auto medidos = std::count_if(std::begin(casos), std::end(casos), [](const TCaso& c) { return c.medido; });
            if (vendas != int(medidos))
                Falha(QStringLiteral("%1 vendas gravadas para %2 casos").arg(vendas).arg(medidos));
        }
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        DefinePonteNF(nullptr);
        DefinePreparoComponente(nullptr);
        sefaz.servidor.Parar();
        Config.reset();
        Tools.reset();
        LiberaConexoesBanco();
    } catch (const std::exception& e) {
        Falha(TextoErro(e));
    }
    if (buraco >= 0) ::close(buraco);
    DefineApresentador(nullptr);
    int acima = 0;
    for (const TCaso& caso : casos) {
        if (!caso.medido) continue;
        std::printf("counter_outage_%s_seconds %.2f s\n", caso.nome, caso.segundos);
        // Na medida mínima só se confere que o caminho roda, não o tempo.
        if (caso.segundos > Alvo && !bench::MedidaMinima()) ++acima;
    }
    return acima > 0 ? 1 : 0;
}
