// O backup da saída numa instalação nova com o banco embarcado padrão: o
// usuário entrou, o envio em segundo plano das NFC-e está ligado, uma tela
// está aberta, e ele fecha o programa ("Deseja realmente sair do Sistema?"
// Sim). O .fbk fica na pasta de backup e restaura com as mesmas linhas.
#include "tests/aceitacao/InstalacaoNova.h"

#include "app/view.principal.h"
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "masterdata/controller.produto.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.vendedor.h"
#include "pos/controller.venda.h"
#include "pos/dbo.caixa_item.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "tests/support/CertificadosTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>

namespace backup_saida_test {

namespace {

using BackupNaSaida = InstalacaoNova;

bool EsperaAte(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST_F(BackupNaSaida, FecharOProgramaDeixaUmBackupQueRestauraComAsMesmasLinhas)
{
    // As configurações fiscais ligam o envio em segundo plano (NFC-e ativa).
    janela->AtualizaMenusFiscais();
    ASSERT_TRUE(janela->EnvioContingencia && janela->EnvioContingencia->Ligado());
    // Uma rodada do envio já passou (a primeira sai logo): a thread dele usou o banco.
    ASSERT_TRUE(EsperaAte([this] { return !janela->EnvioContingencia->Rodando(); }, 20000));
    // Uma tela com os dados abertos, como o usuário deixa ao sair.
    QCoreApplication::processEvents();
    janela->AbreTela(TTelaId::Caixa);
    ASSERT_TRUE(EsperaAte([this] { return janela->TelaAtual == TTelaId::Caixa; }, 20000));
    QCoreApplication::processEvents();
    // A tela segura a conexão dela: o motor embarcado tem o arquivo aberto
    // neste processo quando o usuário pede para sair.
    ASSERT_GT(AnexosEmUso(), 0) << Dialogos();

    const QStringList contagens = {QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS"),
                                   QStringLiteral("SELECT COUNT(*) FROM USUARIOS"),
                                   QStringLiteral("SELECT COUNT(*) FROM CONFIG")};
    QStringList antes;
    for (const QString& sql : contagens) antes << Valor(sql);
    ASSERT_GT(antes[0].toInt(), 5500);

    dialogos.RespondeConfirma(true);
    janela->close();
    ASSERT_TRUE(EsperaAte([this] { return janela->SaidaConfirmada; }, 50000)) << Dialogos();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Backup realizado com sucesso!")}) << Dialogos();

    const QFileInfoList fbks =
        QDir(pasta.Arquivo(QStringLiteral("bkp"))).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files);
    ASSERT_EQ(fbks.size(), 1) << Dialogos();

    // Restaurado noutro arquivo, o backup tem as mesmas linhas.
    const QString restaurado = pasta.Arquivo(QStringLiteral("restaurado.fdb"));
    QByteArray saida;
    ASSERT_EQ(TCertificadosTeste::Rodar(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"),
                                                                QStringLiteral("SYSDBA"), fbks[0].absoluteFilePath(),
                                                                restaurado},
                                        &saida),
              0)
        << saida.toStdString();
    TParametrosConexao pc;
    pc.Tipo = TTipoConexao::tcEmbarcado;
    pc.LocalBanco = restaurado;
    QStringList depois;
    {
        TQuorDB db(pc);
        for (const QString& sql : contagens) {
            ASSERT_TRUE(db.OpenSQL(sql));
            depois << db.Query.Fields(0).AsString();
        }
        db.Conexao.Commit();
    }
    EXPECT_EQ(depois, antes);
}

namespace {

// Linhas de uma consulta num banco dado, colunas separadas por "|".
QStringList LinhasDe(const TParametrosConexao& pc, const QString& sql)
{
    QStringList r;
    TQuorDB db(pc);
    db.OpenSQL(sql);
    for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
        QStringList c;
        for (int i = 0; i < db.Query.FieldCount(); ++i) c << db.Query.Fields(i).AsString();
        r << c.join(QLatin1Char('|'));
    }
    db.Conexao.Commit();
    return r;
}

// A resposta da autorizadora segura até o teste soltar (com limite, para
// nenhum teste ficar parado).
class TRespostaSegura {
public:
    void Segura()
    {
        std::unique_lock<std::mutex> trava(m_trava);
        ++m_chegaram;
        m_mudou.notify_all();
        m_mudou.wait_for(trava, std::chrono::seconds(120), [this] { return m_solta; });
    }
    void Solta()
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_solta = true;
        m_mudou.notify_all();
    }
    int Chegaram()
    {
        std::lock_guard<std::mutex> trava(m_trava);
        return m_chegaram;
    }

private:
    std::mutex m_trava;
    std::condition_variable m_mudou;
    int m_chegaram = 0;
    bool m_solta = false;
};

} // namespace

// O usuário sai com o envio em segundo plano no meio de uma rodada (três
// NFC-e da contingência na fila; a autorizadora segura a resposta da
// primeira). A nota que está saindo termina e fica com o desfecho gravado, as
// outras ficam para a próxima vez; só então vem o backup, e depois dele nada
// do programa fala com a autorizadora nem grava no banco: o backup restaurado
// é o banco como ficou, e nenhuma rodada segura o fim do processo.
TEST_F(BackupNaSaida, SaidaComOEnvioNoMeioDaRodadaNadaGravaDepoisDoBackup)
{
    ASSERT_TRUE(janela->EnvioContingencia && janela->EnvioContingencia->Ligado());
    ASSERT_TRUE(EsperaAte([this] { return !janela->EnvioContingencia->Rodando(); }, 20000));

    // O produto pelo cadastro e o caixa aberto neste terminal.
    int produto = 0;
    {
        auto p = NovoProduto();
        p->GetGrupo()->SetID(1);
        p->GetFornecedor()->SetID(1);
        p->GetTrib()->SetID(1);
        p->SetCPROD(QStringLiteral("701"));
        p->SetXPROD(QStringLiteral("AGUA MINERAL 500ML"));
        p->SetCBARRA(QStringLiteral("7891000100103"));
        p->SetNCM(QStringLiteral("22021000"));
        p->SetUCOM(QStringLiteral("UN"));
        p->SetQTRIB(Currency(1));
        p->SetVENDA(Currency::DeBruto(25000));
        p->SetESTOQUE(Currency(100));
        auto controle = NovoProdutoController();
        controle->DefinirOperacao(1).DefinirProduto(p).DefinirVoltaLista(false);
        ASSERT_TRUE(controle->salvar()) << Dialogos();
        produto = controle->GetID();
    }
    int caixa = 0;
    ASSERT_TRUE(NovoAberturaCaixaModel()->Abrir(Config->GetTerminal(), Currency(), caixa)) << Dialogos();

    // Três vendas com NFC-e na contingência ligada: assinadas, na fila do envio.
    Config->SetNFContingencia(true);
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<IProduto> lido;
        NovoProdutoModel()->find(produto, lido);
        std::shared_ptr<IVendedor> vendedor;
        NovoVendedorModel()->find(1, vendedor);
        ASSERT_TRUE(lido && vendedor);
        auto item = NovoCaixaItem();
        item->SetProduto(lido);
        item->SetVendedor(vendedor);
        item->SetDESCR(lido->GetXPROD());
        item->SetVALOR(lido->GetVENDA());
        item->SetQTD(Currency(1));
        ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar()) << Dialogos();
        TNFDoFechamento nf;
        nf.Modelo = 65;
        dialogos.RespondeDoc(QString()); // sem CPF na nota
        int venda = 0;
        bool emitida = false;
        ASSERT_TRUE(FechaVendaComNF(*NovoVendaController(), 1, 1, {{1, 0, Currency::DeBruto(25000), Currency(), QString()}},
                                    {}, nf, venda, emitida))
            << Dialogos();
        ASSERT_TRUE(emitida) << Dialogos();
    }
    Config->SetNFContingencia(false);
    ASSERT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65 AND SITUACAO = 3")), QStringLiteral("3"))
        << Dialogos();
    ASSERT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Autorizacao), 0);

    // A rodada seguinte (o relógio de novo) leva a primeira e fica esperando a resposta.
    TRespostaSegura resposta;
    sefaz.AntesDeGravar = [&resposta](const TAutorizadoraEstrita::TPedido& p) -> std::optional<TRespostaHttps> {
        if (p.Servico == TAutorizadoraEstrita::TServico::Autorizacao) resposta.Segura();
        return std::nullopt;
    };
    janela->EnvioContingencia->Para();
    janela->EnvioContingencia->Inicia();
    ASSERT_TRUE(EsperaAte([&resposta] { return resposta.Chegaram() == 1; }, 60000)) << Dialogos();
    ASSERT_TRUE(janela->EnvioContingencia->Rodando());

    // Sair: Sim. O backup só pode começar pelo fim da rodada (o evento que o
    // programa espera): no começo dele, a rodada já acabou. Com a resposta
    // ainda segura, nada do backup começou.
    int backupsComecados = 0;
    bool rodandoNoComecoDoBackup = false;
    janela->AoComecarBackup = [this, &backupsComecados, &rodandoNoComecoDoBackup] {
        ++backupsComecados;
        rodandoNoComecoDoBackup = rodandoNoComecoDoBackup || janela->EnvioContingencia->Rodando();
    };
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    janela->close();
    EXPECT_EQ(backupsComecados, 0) << "o backup começou com a rodada do envio ainda no meio";
    EXPECT_TRUE(janela->EnvioContingencia->Rodando());
    resposta.Solta();
    ASSERT_TRUE(EsperaAte([this] { return janela->SaidaConfirmada; }, 60000)) << Dialogos();
    janela->AoComecarBackup = nullptr;
    EXPECT_EQ(backupsComecados, 1);
    EXPECT_FALSE(rodandoNoComecoDoBackup) << "o backup começou com a rodada do envio ainda no meio";
    EXPECT_FALSE(janela->EnvioContingencia->Rodando()) << "uma rodada segura o fim do processo";
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Backup realizado com sucesso!")}) << Dialogos();
    // O que ainda viesse do envio depois da saída (uma rodada nova, a nota seguinte).
    QElapsedTimer depois;
    depois.start();
    while (depois.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Autorizacao), 1)
        << "a nota seguinte saiu depois do pedido de saída";
    sefaz.AntesDeGravar = nullptr;

    // O backup restaurado é o banco como ficou: a nota que saía com o
    // desfecho dela, as outras na fila, os mesmos envios.
    const QFileInfoList fbks =
        QDir(pasta.Arquivo(QStringLiteral("bkp"))).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files);
    ASSERT_EQ(fbks.size(), 1) << Dialogos();
    const QString restaurado = pasta.Arquivo(QStringLiteral("restaurado.fdb"));
    QByteArray saida;
    ASSERT_EQ(TCertificadosTeste::Rodar(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"),
                                                                QStringLiteral("SYSDBA"), fbks[0].absoluteFilePath(),
                                                                restaurado},
                                        &saida),
              0)
        << saida.toStdString();
    TParametrosConexao doBackup;
    doBackup.Tipo = TTipoConexao::tcEmbarcado;
    doBackup.LocalBanco = restaurado;
    TParametrosConexao doPrograma;
    doPrograma.Tipo = TTipoConexao::tcEmbarcado;
    doPrograma.LocalBanco = pasta.Arquivo(QStringLiteral("DB.fdb"));
    const QStringList consultas = {QStringLiteral("SELECT ID, SITUACAO, CSTAT, NPROT FROM NF ORDER BY ID"),
                                   QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS")};
    for (const QString& sql : consultas) EXPECT_EQ(LinhasDe(doPrograma, sql), LinhasDe(doBackup, sql)) << sql.toStdString();
    const QStringList situacoes = LinhasDe(doPrograma, QStringLiteral("SELECT SITUACAO FROM NF ORDER BY ID"));
    EXPECT_EQ(situacoes, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3")}));
}

} // namespace backup_saida_test
