#include "tests/aceitacao/InstalacaoNova.h"

#include "app/view.login.h"
#include "app/view.principal.h"
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// Copia uma pasta inteira (o que a montagem põe ao lado do programa).
bool CopiaPasta(const QString& origem, const QString& destino)
{
    QDirIterator it(origem, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        const QString alvo = destino + QLatin1Char('/') + QDir(origem).relativeFilePath(arquivo);
        if (!QDir().mkpath(QFileInfo(alvo).path()) || !QFile::copy(arquivo, alvo)) return false;
    }
    return true;
}

// Roda o laço de eventos até a condição ou o limite.
bool Espera(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

QString Descreve(const TDialogoRegistrado& d) { return d.Descricao(); }

} // namespace

void InstalacaoNova::SetUp()
{
    TesteComDialogos::SetUp();
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();

    // O que a montagem instala ao lado do programa.
    const QString montagem = QStringLiteral(BALVEX_BINARY_DIR);
    for (const char* p : {"Schemas", "icp-brasil-ca"})
        ASSERT_TRUE(CopiaPasta(montagem + QLatin1Char('/') + QLatin1String(p), pasta.Arquivo(QLatin1String(p))))
            << "a montagem não tem " << p << " ao lado do programa";
    // Os endereços da autorizadora, nos arquivos de serviços ao lado do programa.
    sefaz.GravaArquivosServicos(pasta.Caminho());
    // Sem internet: o serviço do fornecedor não atende (porta fechada, aqui mesmo).
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});

    // A primeira partida do programa, atrás da tela de carregamento: ela cria
    // o banco ao lado do programa (com a gravação forçada, como o programa
    // guarda os seus dados). Com o arquivo criado, a gravação passa a
    // assíncrona, como nos bancos de teste, só pelo tempo: enquanto a
    // ferramenta que o cria o tem aberto, o pedido é recusado e tentado de
    // novo no passo seguinte.
    const QString banco = pasta.Arquivo(QStringLiteral("DB.fdb"));
    ASSERT_FALSE(QFileInfo::exists(banco));
    TParametrosConexao embarcado;
    embarcado.Tipo = TTipoConexao::tcEmbarcado;
    embarcado.LocalBanco = banco;
    embarcado.Usuario = QStringLiteral("SYSDBA");
    bool assincrono = false;
    const auto tentaAssincrono = [&] {
        if (assincrono || !QFileInfo::exists(banco)) return;
        try {
            DefineGravacaoForcada(embarcado, false);
            assincrono = true;
        } catch (const std::exception&) {
            // ainda aberto pela ferramenta que o cria
        }
    };
    janela = std::make_unique<TPrincipalView>();
    // A gravação assíncrona só depois da partida: trocá-la com o banco em
    // criação (o isql ou as tabelas da partida no meio) reabre o arquivo por
    // baixo de quem o usa.
    ASSERT_TRUE(Espera([&] { return janela->PanelCarregando->isHidden(); }, 90000))
        << "a primeira partida não terminou; diálogos: " << Dialogos();
    tentaAssincrono();
    EXPECT_TRUE(assincrono);
    for (const TDialogoRegistrado& d : dialogos.Dialogos()) dialogosDaPartida << Descreve(d);
    dialogos.Limpa();

    // Login do GERENTE (senha inicial 1) e a troca da senha do primeiro acesso.
    // A troca para a tela de login vem na fila de eventos depois do fim da
    // carga (atrás dos avisos da partida): espera por ela, com limite.
    TLoginView* login = nullptr;
    Espera(
        [&] {
            login = dynamic_cast<TLoginView*>(janela->FrameAtual.data());
            return login != nullptr;
        },
        15000);
    ASSERT_NE(login, nullptr) << "a partida não terminou na tela de login; diálogos: "
                              << dialogosDaPartida.join(QStringLiteral(" | ")).toStdString();
    login->EditSenha->setText(QStringLiteral("1"));
    dialogos.RespondeTexto(QStringLiteral("loja2027")).RespondeTexto(QStringLiteral("loja2027"));
    login->btnEntrarClick();
    ASSERT_TRUE(janela->Logado) << Dialogos();
    dialogos.Limpa();

    ConfiguraComoAsTelas();
}

void InstalacaoNova::TearDown()
{
    janela.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Dox.reset();
    Config.reset();
    LiberaConexoesBanco();
    TesteComDialogos::TearDown();
}

void InstalacaoNova::ConfiaNaACDoCertificadoDeTeste()
{
    pasta.Grava(QStringLiteral("autoridades.pem"),
                TCertificadosTeste::LerArquivo(TAutorizadoraEstrita::ArquivoCA()) + '\n' +
                    TCertificadosTeste::LerArquivo(TCertificadosTeste::Instancia().CAPem));
    Config->SetNFArquivoCA(pasta.Arquivo(QStringLiteral("autoridades.pem")));
}

void InstalacaoNova::ConfiguraComoAsTelas()
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    // Configurações > Empresa (o município escolhido no combo: nome e código).
    Config->SetCNPJ(TCertificadosTeste::CNPJEmpresa());
    Config->SetCPF(QString());
    Config->SetIE(QStringLiteral("110042490114"));
    Config->SetIndIEDest(1);
    Config->SetRazao(QStringLiteral("TRANSPORTES E COMERCIO TESTE LTDA"));
    Config->SetFantasia(QStringLiteral("LOJA TESTE"));
    Config->SetLogradouro(QStringLiteral("RUA DAS FLORES"));
    Config->SetNumero(QStringLiteral("10"));
    Config->SetBairro(QStringLiteral("CENTRO"));
    Config->SetComplemento(QString());
    Config->SetCEP(1001000);
    Config->SetUF(QStringLiteral("SP"));
    Config->SetMunicipios(QStringLiteral("SÃO PAULO"));
    Config->SetCodMunic(3550308);
    Config->SetTelefone(QStringLiteral("(11) 3333-4444"));
    Config->SetEmail(QString());
    Config->SetRegime(1);

    // Configurações > Fiscal: certificado A1, CSC, homologação, os cinco
    // modelos ligados, a AC da autorizadora; "Local Schemas" fica no padrão.
    Config->SetNFCertificadoA1(certs.PFXEmpresa);
    Config->SetNFArquivoCA(TAutorizadoraEstrita::ArquivoCA());
    Config->SetNFTipoCert(0);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFAtiva55(true);
    Config->SetNFAtiva65(true);
    Config->SetNFAtiva57(true);
    Config->SetNFAtiva58(true);
    Config->SetNFAtiva67(true);
    Config->SetNFSerie55(1);
    Config->SetNFSerie65(1);
    Config->SetNFSerie57(1);
    Config->SetNFSerie58(1);
    Config->SetNFSerie67(1);
    Config->SetNFRNTRC(QStringLiteral("12345678"));
    // Gravada a aba Fiscal, a janela principal liga os menus dos modelos e o
    // envio das NFC-e em segundo plano.
    janela->AtualizaMenusFiscais();
}

QStringList InstalacaoNova::Linhas(const QString& sql) const
{
    TQuorDB db;
    db.OpenSQL(sql);
    QStringList r;
    for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
        QStringList c;
        for (int i = 0; i < db.Query.FieldCount(); ++i) c << db.Query.Fields(i).AsString();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

QString InstalacaoNova::Grava(const QString& sql) const
{
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.Open();
    const QString valor = db.Query.Eof() || db.Query.Fields(0).IsNull() ? QString() : db.Query.Fields(0).AsString();
    db.Query.Close();
    db.Conexao.Commit();
    return valor;
}

int InstalacaoNova::ConfereXMLsGuardados()
{
    QList<QPair<QString, QString>> xmls; // onde, conteúdo
    QDirIterator it(pasta.Caminho(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        if (arquivo.contains(QStringLiteral("/Schemas/"))) continue;
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        xmls << qMakePair(QDir(pasta.Caminho()).relativeFilePath(arquivo), QString::fromUtf8(f.readAll()));
    }
    // Toda coluna XML das tabelas do programa.
    const QStringList colunas = Linhas(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN "
        "RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND "
        "RF.RDB$FIELD_NAME STARTING WITH 'XML' ORDER BY 1"));
    for (const QString& coluna : colunas) {
        const QString tabela = coluna.section(QLatin1Char('.'), 0, 0), campo = coluna.section(QLatin1Char('.'), 1);
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(campo, tabela));
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            const QString xml = db.Query.Fields(0).AsString();
            if (!xml.trimmed().startsWith(QLatin1Char('<'))) continue; // coluna XML_... que não guarda XML
            xmls << qMakePair(coluna, xml);
        }
    }
    // Só os documentos fiscais e os processados; os registros das trocas com a
    // autorizadora (pedidos, respostas, o lote comprimido) ficam de fora.
    static const QStringList documentos{
        QStringLiteral("NFe"),       QStringLiteral("nfeProc"),        QStringLiteral("procEventoNFe"),
        QStringLiteral("ProcInutNFe"), QStringLiteral("CTe"),          QStringLiteral("CTeOS"),
        QStringLiteral("cteProc"),   QStringLiteral("cteOSProc"),      QStringLiteral("procEventoCTe"),
        QStringLiteral("MDFe"),      QStringLiteral("mdfeProc"),       QStringLiteral("procEventoMDFe")};
    const QRegularExpression raiz(QStringLiteral("^\\s*(<\\?xml[^>]*\\?>)?\\s*<([A-Za-z]+)[\\s>]"));
    int conferidos = 0;
    for (const auto& [onde, xml] : xmls) {
        if (!documentos.contains(raiz.match(xml).captured(2))) continue;
        ++conferidos;
        const QString esquema = ErrosPeloEsquemaDoDocumento(xml);
        EXPECT_TRUE(esquema.isEmpty()) << onde.toStdString() << ": " << esquema.toStdString();
        const QString assinatura = ConfereAssinaturasDoXml(xml);
        EXPECT_TRUE(assinatura.isEmpty()) << onde.toStdString() << ": " << assinatura.toStdString();
    }
    return conferidos;
}

void InstalacaoNova::ConfereSituacoesComAAutorizadora()
{
    // Situação do banco que corresponde à da autorizadora.
    const auto doBanco = [](int cStat) { return cStat == 100 ? 2 : cStat == 101 ? 4 : cStat == 132 ? 6 : -1; };
    QMap<QString, int> banco; // chave -> SITUACAO
    // Na NF a situação 6 é a inutilizada (sem documento na autorizadora); no MDF-e, o encerrado.
    for (const QString& sql : {QStringLiteral("SELECT CHAVE, SITUACAO FROM NF WHERE SITUACAO <> 6"),
                               QStringLiteral("SELECT CHAVE, SITUACAO FROM CTE"),
                               QStringLiteral("SELECT CHAVE, SITUACAO FROM MDFE")})
        for (const QString& l : Linhas(sql))
            if (!l.section(QLatin1Char('|'), 0, 0).isEmpty())
                banco.insert(l.section(QLatin1Char('|'), 0, 0), l.section(QLatin1Char('|'), 1).toInt());
    const QMap<QString, TAutorizadoraEstrita::TDocumento> guardados = sefaz.Documentos();
    for (auto it = guardados.cbegin(); it != guardados.cend(); ++it) {
        EXPECT_TRUE(banco.contains(it.key())) << "a autorizadora tem " << it.key().toStdString() << ", o banco não";
        EXPECT_EQ(banco.value(it.key()), doBanco(it->Situacao)) << it.key().toStdString();
    }
    for (auto it = banco.cbegin(); it != banco.cend(); ++it) {
        if (it.value() == 2 || it.value() == 4 || it.value() == 6) {
            EXPECT_TRUE(guardados.contains(it.key()))
                << "o banco tem " << it.key().toStdString() << " na situação " << it.value() << ", a autorizadora não";
        }
    }
    // Números inutilizados.
    QSet<QString> inutilizados;
    for (const TAutorizadoraEstrita::TInutilizacao& i : sefaz.Inutilizacoes())
        for (int n = i.Inicio; n <= i.Fim; ++n) inutilizados.insert(QStringLiteral("%1|%2|%3").arg(i.Modelo).arg(i.Serie).arg(n));
    const QStringList noBanco = Linhas(QStringLiteral("SELECT MODELO, SERIE, NNF FROM NF WHERE SITUACAO = 6"));
    EXPECT_EQ(QSet<QString>(noBanco.cbegin(), noBanco.cend()), inutilizados);
}

void InstalacaoNova::ConfereFim(int minimoXMLs)
{
    EXPECT_GE(ConfereXMLsGuardados(), minimoXMLs);
    ConfereSituacoesComAAutorizadora();
    EXPECT_TRUE(sefaz.Recusas().isEmpty()) << sefaz.Recusas().join(QLatin1Char('\n')).toStdString();
}

void InstalacaoNova::ConfereCorrigidoECancelado(const QString& chave)
{
    const TAutorizadoraEstrita::TDocumento guardado = sefaz.Documento(chave);
    EXPECT_EQ(guardado.Situacao, 101);
    ASSERT_EQ(guardado.Eventos.size(), 2);
    EXPECT_EQ(guardado.Eventos[0].Tipo, QStringLiteral("110110"));
    EXPECT_EQ(guardado.Eventos[1].Tipo, QStringLiteral("110111"));
}

QStringList InstalacaoNova::PDFsCom(const QString& chave, const QString& protocolo) const
{
    QStringList achados;
    QDirIterator it(pasta.Caminho(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        QByteArray texto;
        if (TCertificadosTeste::Rodar(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")}, &texto) != 0)
            continue;
        // A chave sai em grupos de quatro dígitos nos DANFE/DACTE/DAMDFE.
        const QString t = QString::fromUtf8(texto).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        if (t.contains(chave) && (protocolo.isEmpty() || t.contains(protocolo))) achados << arquivo;
    }
    return achados;
}

std::string InstalacaoNova::Dialogos() const
{
    QStringList r;
    for (const TDialogoRegistrado& d : dialogos.Dialogos()) r << d.Descricao();
    return r.join(QStringLiteral(" | ")).toStdString();
}
