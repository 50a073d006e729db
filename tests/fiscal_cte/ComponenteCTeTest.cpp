// Componente do CT-e, lista de conhecimentos e ligação com o DACTE: chave de
// contingência, autorizadora, limites dos lotes, separação de textos com
// vários documentos, assinatura e validação pelos schemas oficiais, nomes de
// arquivo e e-mail com o PDF do DACTE.
#include "tests/fiscal_cte/CTeComponenteApoio.h"
#include "tests/support/TextosFiscaisTeste.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace componente_c_te_test {

using namespace cte;
using namespace cte_teste;

namespace {

// Impressão de teste: grava um PDF vazio onde o componente espera achá-lo.
class TDACTETeste : public TDoxCTeDACTEClass {
public:
    // The counter goes up before the null check, so a call without a document counts as a print
    // but writes no file. The name is the key plus -cte.pdf unless NomeDocumento is set, and the
    // full path is then published through SetArquivoPDF for whoever attaches the file.
    void ImprimirDACTEPDF(TCTe* cte) override
    {
        ++PDFs;
        if (!cte) return;
        const QString nome = NomeDocumento().isEmpty() ? RetirarPrefixoChave(cte->infCTe.Id) + QStringLiteral("-cte.pdf")
                                                        : NomeDocumento();
        // The folder and the name are joined without a separator, so PathPDF must end in a slash.
        // QFile does not create folders either, so the folder has to exist beforehand.
        QFile f(PathPDF() + nome);
        if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n");
        SetArquivoPDF(f.fileName());
    }
    void ImprimirDACTE(TCTe*) override { ++Impressos; }
    int PDFs = 0;
    int Impressos = 0;
};

// Correio de teste: guarda o que recebeu; pode falhar no envio.
class TMailTeste : public TDoxMail {
public:
    // Clear and ClearAttachments empty only the attachment names; Para, AnexoExistia and XML keep
    // their content from one message to the next until a test resets them.
    void Clear() override { Anexos.clear(); }
    void AddAddress(const QString& e) override { Para << e; }
    void SetSubject(const QString&) override {}
    void SetBody(const QString&) override {}
    void SetAltBody(const QString&) override {}
    void ClearAttachments() override { Anexos.clear(); }
    void AddAttachment(const QString& arquivo) override
    {
        Anexos << arquivo;
        // Existence is recorded at the moment of attaching, because a temporary file may be
        // deleted once the send is over.
        AnexoExistia << QFileInfo::exists(arquivo);
    }
    void AddAttachment(QIODevice& stream, const QString& nome) override
    {
        Anexos << nome;
        // Copies the bytes at once, from the stream's current position to its end, so the test can
        // look at them after the sender's stream is gone.
        XML = stream.readAll();
    }
    void AddCC(const QString&) override {}
    void AddBCC(const QString&) override {}
    void AddReplyTo(const QString&) override {}
    void Send() override
    {
        // Throws the same exception type that Falha catches, which lets a test follow the
        // component's cleanup after a failed send.
        if (Falhar) throw EDoxException(QStringLiteral("SMTP fora do ar"));
    }
    QStringList Para;
    QStringList Anexos;
    QList<bool> AnexoExistia;
    QByteArray XML;
    bool Falhar = false;
};

// Documento processado montado à mão: o CT-e e um protCTe.
QString ComProtocolo(const QString& cte, const QString& invólucro, const QString& nProt)
{
    // The searched text Id="CTe has 7 characters, so adding 7 lands on the first digit, and the
    // next 44 characters are the key. The document must contain that attribute; otherwise indexOf
    // gives -1 and the slice starts at position 6 of unrelated text.
    const QString chave = cte.mid(cte.indexOf(QStringLiteral("Id=\"CTe")) + 7, 44);
    // arg is applied to the opening tag alone, before the document is joined on, so a percent sign
    // inside the CT-e cannot be mistaken for a placeholder. The document must come without an XML
    // declaration, since it ends up inside another element.
    return QStringLiteral("<%1 versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">").arg(invólucro) + cte
        + QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP1</verAplic><chCTe>%1</chCTe>"
                         "<dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto><nProt>%2</nProt><digVal>abc=</digVal>"
                         "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>")
              .arg(chave, nProt)
        + QStringLiteral("</%1>").arg(invólucro);
}

// Adds nothing to the fixture; it gives the tests below their suite name, which TEST_F takes from
// the class.
class ComponenteCTe : public ComponenteCTeTeste {};

} // namespace

// Checks the contingency key against whole strings. A sender in SP starts with 35 and the digits
// 11222333000181; a sender with UF EX starts with 99 and has zeros in that place. With tmOutros
// and no toma4 filled in, those parts are absent, so the string has 20 digits instead of 36.
TEST_F(ComponenteCTe, ChaveDeContingenciaPorTomadorEFormaDeEmissao)
{
    struct Caso {
        const char* nome;
        // A plain function pointer is enough because the lambdas capture nothing; each one fills
        // the document it receives.
        void (*preparar)(TCTe&);
        const char* esperado;
    };
    const Caso casos[] = {
        {"remetente em SP, emissão normal", [](TCTe& c) { ApoioCTe::MontarCTeRodo(c); },
            "350112223330001810000000015000012101"},
        {"remetente no exterior, EPEC",
            [](TCTe& c) {
                ApoioCTe::MontarCTeRodo(c);
                c.rem.enderReme.UF = QStringLiteral("EX");
                c.ide.tpEmis = TDoxTipoEmissao::teDPEC;
            },
            "992000000000000000000000015000012103"},
        {"outro tomador sem toma4, FS-DA",
            [](TCTe& c) {
                ApoioCTe::MontarCTeRodo(c);
                c.ide.toma03.toma = TpcteTomador::tmOutros;
                c.ide.tpEmis = TDoxTipoEmissao::teFSDA;
            },
            "50000000015000012106"},
        {"CT-e OS usa o tomador do serviço", [](TCTe& c) { ApoioCTe::MontarCTeOS(c); },
            "350112223330001810000000008000022104"},
    };
    for (const Caso& caso : casos) {
        // A new document for each case keeps the changes made by one case, such as UF EX, out of
        // the next.
        TCTe cte;
        caso.preparar(cte);
        // The last digit of each expected string fits a modulo 11 check with weights 2 to 9
        // repeating from the right. For the first case the weighted sum of the other digits is
        // 186, the remainder is 10, and 11 - 10 = 1.
        EXPECT_EQ(TDoxCTe::GerarChaveContingencia(cte), QString::fromLatin1(caso.esperado)) << caso.nome;
    }
}

// With teDPEC the authorizer depends on the state: SP and MT give SVC-RS while MG gives SVC-SP.
// The teSVCAN, teSVCRS and teSVCSP cases give the authorizer named by the form, and teNormal gives
// the state itself.
TEST_F(ComponenteCTe, AutorizadoraPelaFormaDeEmissao)
{
    struct Caso {
        TDoxTipoEmissao forma;
        const char* uf;
        const char* esperado;
    };
    const Caso casos[] = {
        {TDoxTipoEmissao::teDPEC, "SP", "SVC-RS"},
        {TDoxTipoEmissao::teDPEC, "MG", "SVC-SP"},
        {TDoxTipoEmissao::teDPEC, "MT", "SVC-RS"},
        {TDoxTipoEmissao::teSVCAN, "SP", "SVC-AN"},
        {TDoxTipoEmissao::teSVCRS, "MG", "SVC-RS"},
        {TDoxTipoEmissao::teSVCSP, "RS", "SVC-SP"},
        {TDoxTipoEmissao::teNormal, "PR", "PR"},
    };
    TConfiguracoesCTe& c = comp->Configuracoes();
    for (const Caso& caso : casos) {
        // State and form are both set again for each case, since the component is shared by the
        // whole loop and would otherwise keep the earlier values.
        c.WebServices().SetUF(QLatin1String(caso.uf));
        c.Geral().SetFormaEmissao(caso.forma);
        EXPECT_EQ(comp->GetUFAutorizadora(), QLatin1String(caso.esperado)) << caso.uf;
    }
}

TEST_F(ComponenteCTe, ClassificaCodigosEModeloNomeiaOServico)
{
    // The pairs mark the edges of each group: 150 counts as confirmed but 110 does not, and 155
    // counts as cancelled but 135 does not.
    EXPECT_TRUE(TDoxCTe::CstatConfirmado(150));
    EXPECT_FALSE(TDoxCTe::CstatConfirmado(110));
    EXPECT_FALSE(TDoxCTe::CstatCancelado(135));
    EXPECT_TRUE(TDoxCTe::CstatCancelado(155));
    const std::pair<TModeloCTe, const char*> nomes[] = {{TModeloCTe::moCTe, "CTe"}, {TModeloCTe::moGTVe, "GTVe"},
        {TModeloCTe::moCTeOS, "CTeOS"}, {TModeloCTe::moCTeSimp, "CTeSimp"}};
    for (const auto& [modelo, nome] : nomes) {
        comp->Configuracoes().Geral().SetModeloDF(modelo);
        EXPECT_EQ(comp->GetNomeModeloDFe(), QLatin1String(nome));
    }
    EXPECT_EQ(comp->NomeServicoToNomeSchema(QStringLiteral("CTeStatusServico")), QStringLiteral("consStatServCTe"));
    // An unknown service name gives an empty string rather than an exception, so a caller has to
    // test for it.
    EXPECT_EQ(comp->NomeServicoToNomeSchema(QStringLiteral("Outro")), QString());
}

TEST_F(ComponenteCTe, SchemaDoModalENomesDeArquivoDeSchema)
{
    // The modal is recognised by the element inside infModal, whether or not infModal carries a
    // version attribute, and rodoOS is told apart from rodo.
    EXPECT_EQ(TDoxCTe::IdentificaSchemaModal(QStringLiteral("<infModal versaoModal=\"4.00\"><aereo><nMinu>1</nMinu></aereo></infModal>")),
        TSchemaCTe::schcteModalAereo);
    EXPECT_EQ(TDoxCTe::IdentificaSchemaModal(QStringLiteral("<infModal><rodoOS><TAF>1</TAF></rodoOS></infModal>")),
        TSchemaCTe::schcteModalRodoviarioOS);
    // Um <rodo> fora de infModal não conta.
    EXPECT_EQ(TDoxCTe::IdentificaSchemaModal(QStringLiteral("<rodo></rodo><infModal><x/></infModal>")), TSchemaCTe::schErro);
    const QString xml = QStringLiteral("<infModal><rodo><RNTRC>1</RNTRC></rodo></infModal>");
    // Version 0 gives an empty name, while 4 is written with two decimals, giving _v4.00 in the
    // file name.
    EXPECT_EQ(comp->GerarNomeArqSchemaModal(xml, 0), QString());
    EXPECT_EQ(comp->GerarNomeArqSchemaModal(xml, 4), PastaSchemasCTe() + QStringLiteral("cteModalRodoviario_v4.00.xsd"));
    // Compares with the files on disk, so a wrongly built name or a missing schema fails here and
    // not later during validation.
    EXPECT_TRUE(QFileInfo::exists(comp->GerarNomeArqSchemaModal(xml, 4)));
    EXPECT_TRUE(QFileInfo::exists(comp->GerarNomeArqSchema(TLayOutCTe::LayCTeRecepcaoOS, 4.00)));
}

TEST_F(ComponenteCTe, URLDoQRCode)
{
    TServidorHttpsFalso sefaz;
    Apontar(sefaz);
    TCTe cte;
    ApoioCTe::MontarCTeRodo(cte);
    cte.infCTe.Id = QStringLiteral("CTe35240312345678000195570010000001231123456786");
    // With normal emission the whole address is compared, which also proves that no sign parameter
    // is added. The CTe prefix of the Id is dropped and only the 44 digits go into chCTe.
    EXPECT_EQ(comp->GetURLQRCode(cte), QStringLiteral("https://qr.teste/cte/qrCode?chCTe="
                                                      "35240312345678000195570010000001231123456786&tpAmb=2"));

    // Endereço que já tem "?": nenhum segundo; EPEC assina a chave.
    QStringList params = comp->Configuracoes().WebServices().Params();
    // The replacement reaches the entry in every section of the table. The new address already
    // ends in an ampersand, so chCTe must follow directly, with neither a second question mark nor
    // another ampersand before it.
    params.replaceInStrings(QStringLiteral("URL-QRCode=https://qr.teste/cte/qrCode"),
        QStringLiteral("URL-QRCode=https://qr.teste/cte/qrCode?p=1&"));
    comp->Configuracoes().WebServices().SetParams(params);
    comp->LerParamsIni(false);
    // Emission by teDPEC is what adds the sign parameter. Its value is not compared, only its
    // presence.
    cte.ide.tpEmis = TDoxTipoEmissao::teDPEC;
    const QString url = comp->GetURLQRCode(cte);
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://qr.teste/cte/qrCode?p=1&chCTe="))) << url.toStdString();
    EXPECT_EQ(url.count(QLatin1Char('?')), 1);
    EXPECT_TRUE(url.contains(QStringLiteral("&sign="))) << url.toStdString();
}

TEST_F(ComponenteCTe, LimitesDoLoteDeDocumentos)
{
    // The empty list has its own message, so it has to be tested before the first Add.
    EXPECT_EQ(Falha([&] { comp->Enviar(QStringLiteral("1")); }), QStringLiteral("ERRO: Nenhum CT-e adicionado ao Lote"));
    comp->Conhecimentos().Add();
    comp->Conhecimentos().Add();
    // The third argument picks the limit: with true only 1 document is allowed, so 2 already fail;
    // with false the limit is 50 and the list has to grow to 51.
    EXPECT_EQ(Falha([&] { comp->Enviar(QStringLiteral("1"), false, true); }),
        QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"));
    while (comp->Conhecimentos().Count() < 51) comp->Conhecimentos().Add();
    EXPECT_EQ(Falha([&] { comp->Enviar(QStringLiteral("1"), false, false); }),
        QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: 51"));
    // A falha passou pelo log com o prefixo de erro.
    ASSERT_FALSE(Log.isEmpty());
    // The prefix appears twice because the message itself already starts with ERRO: and the log
    // puts its own in front.
    EXPECT_TRUE(Log.last().startsWith(QStringLiteral("ERRO: ERRO: Conjunto de CT-e")));
}

TEST_F(ComponenteCTe, LimitesEChavesDoLoteDeEventos)
{
    EXPECT_EQ(Falha([&] { comp->EnviarEvento(1); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    // One more than the limit of 20, the smallest count that has to be refused.
    for (int i = 0; i < 21; ++i) comp->EventoCTe().Evento.New();
    EXPECT_EQ(Falha([&] { comp->EnviarEvento(1); }),
        QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));

    // Without this the 21 events would still trip the size limit, and the check of the key would
    // not be reached.
    comp->EventoCTe().Evento.Clear();
    Conhecimento& c = Carregar();
    c.GerarXML();
    auto& e = comp->EventoCTe().Evento.New().InfEvento;
    // The key is given with the CTe prefix and the expected message shows only its 44 digits, so
    // the prefix is removed before the lookup. The key belongs to number 999, which differs from
    // the loaded document.
    e.chCTe = QStringLiteral("CTe35240311222333000181570010000009991000000010");
    EXPECT_EQ(Falha([&] { comp->EnviarEvento(1); }),
        QStringLiteral("Não existe CTe com a chave [35240311222333000181570010000009991000000010] carregado"));
}

// The defaults are copied when an item is added, so the model, the form of emission and the DACTE
// must all be in place before Add. Here moCTeOS becomes 67 in the document and the landscape
// layout comes from the linked DACTE.
TEST_F(ComponenteCTe, ItemNovoTomaOsPadroesDasConfiguracoes)
{
    comp->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    comp->Configuracoes().Geral().SetFormaEmissao(TDoxTipoEmissao::teSVCSP);
    TDoxCTeDACTEClass dacte;
    dacte.TipoDACTE = TDoxTipoImpressao::tiPaisagem;
    comp->SetDACTE(&dacte);
    const Conhecimento& c = comp->Conhecimentos().Add();
    EXPECT_EQ(c.CTe.ide.mod, 67);
    EXPECT_EQ(c.CTe.ide.verProc, QStringLiteral("DoxCTe"));
    EXPECT_DOUBLE_EQ(c.CTe.infCTe.versao, 4.00);
    EXPECT_EQ(c.CTe.ide.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.CTe.ide.tpEmis, TDoxTipoEmissao::teSVCSP);
    EXPECT_EQ(c.CTe.ide.tpImp, TDoxTipoImpressao::tiPaisagem);
}

TEST_F(ComponenteCTe, AssinaValidaEGravaPelosSchemasOficiais)
{
    // With saving on, signing also writes the file; the test makes no call of its own to save it.
    comp->Configuracoes().Arquivos().SetSalvar(true);
    Conhecimento& c = Carregar();
    c.Assinar();
    ASSERT_FALSE(c.XMLAssinado().isEmpty());
    EXPECT_EQ(c.XMLAtual(), c.XMLAssinado());
    // Signing also updates the object and not just the text: the digest and the QR code address
    // are read back from c.CTe.
    EXPECT_FALSE(c.CTe.signature.DigestValue.isEmpty());
    EXPECT_TRUE(c.CTe.infCTeSupl.qrCodCTe.contains(QStringLiteral("chCTe=") + c.NumID()));
    EXPECT_TRUE(c.XMLAssinado().contains(QStringLiteral("<qrCodCTe>")));
    EXPECT_NO_THROW(c.Validar()) << c.ErroValidacaoCompleto.toStdString();
    // A second check of the same signed XML through the test helper, independent of what the
    // component's own Validar reports.
    EXPECT_EQ(ApoioCTe::ErrosSchema(c.XMLAssinado(), QStringLiteral("cte_v4.00.xsd")), std::string());
    // Gravado com o nome da chave na pasta dos CT-e.
    const QString arquivo = c.CalcularNomeArquivoCompleto();
    EXPECT_TRUE(arquivo.endsWith(c.NumID() + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
}

TEST_F(ComponenteCTe, SoProcessadosNaoGravaAoAssinar)
{
    comp->Configuracoes().Arquivos().SetSalvar(true);
    // This setting wins over SetSalvar(true): a document that is signed but not yet processed
    // leaves no file anywhere under the test folder.
    comp->Configuracoes().Arquivos().SetSalvarApenasCTeProcessados(true);
    Carregar().Assinar();
    EXPECT_TRUE(Gravados().isEmpty()) << Gravados().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ComponenteCTe, ValidacaoReprovadaDizONumeroEOModal)
{
    Conhecimento& c = Carregar();
    // A single letter breaks the modal schema, so the message must name the modal and the document
    // number, 123.
    c.CTe.infCTeNorm.rodo.RNTRC = QStringLiteral("X");
    c.Assinar();
    const QString erro = Falha([&] { c.Validar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha na validação do Modal do Conhecimento: 123\r\n"))) << erro.toStdString();
    // The short text has to be the beginning of the complete one, so both stay usable for the same
    // failure.
    EXPECT_EQ(c.ErroValidacaoCompleto.left(c.ErroValidacao.size()), c.ErroValidacao);

    // Sem o schema completo na mensagem quando ExibirErroSchema está desligado.
    comp->Configuracoes().Geral().SetExibirErroSchema(false);
    // Validates the same signed XML again; only the setting has changed, so any difference in the
    // message comes from it.
    EXPECT_EQ(Falha([&] { c.Validar(); }), c.ErroValidacao);

    // Um CT-e complementar não passa pela validação do modal.
    Conhecimento& comp2 = Carregar();
    // The bad RNTRC is kept on purpose: for a complement it must not be reported as a modal error.
    // The test does not require the rest of the validation to pass.
    comp2.CTe.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    comp2.CTe.infCTeNorm.rodo.RNTRC = QStringLiteral("X");
    comp2.CTe.infCteComp.chCTe = QStringLiteral("35240312345678000195570010000001231123456786");
    comp2.Assinar();
    EXPECT_FALSE(Falha([&] { comp2.Validar(); }).contains(QStringLiteral("Modal")));
}

TEST_F(ComponenteCTe, TextoComVariosDocumentosViraUmItemPorDocumento)
{
    const QString cte = ApoioCTe::Referencia(QStringLiteral("cte-rodo-400.xml"));
    const QString cteos = ApoioCTe::Referencia(QStringLiteral("cteos-400.xml"));
    // ComProtocolo places this text inside another element, so the reference must begin directly
    // with the CTe tag and carry no XML declaration.
    ASSERT_TRUE(cte.startsWith(QStringLiteral("<CTe")));

    struct Caso {
        const char* nome;
        QString texto;
        int itens;
        bool comProtocolo;
    };
    // The cases vary what stands around the documents: a byte order mark and a declaration before
    // the first, different line breaks between them, either wrapper name, or no wrapper at all.
    // When both kinds are mixed, only the CT-e OS is read.
    const Caso casos[] = {
        {"três cteProc",
            QString(QChar(0xFEFF)) + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + ComProtocolo(cte, QStringLiteral("cteProc"), QStringLiteral("1"))
                + QStringLiteral("\r\n") + ComProtocolo(cte, QStringLiteral("cteProc"), QStringLiteral("2")) + QStringLiteral("\n")
                + ComProtocolo(cte, QStringLiteral("cteProc"), QStringLiteral("3")),
            3, true},
        {"três CT-e sem invólucro", cte + QStringLiteral("\r\n") + cte + QStringLiteral("\n") + cte, 3, false},
        {"invólucro procCTe", ComProtocolo(cte, QStringLiteral("procCTe"), QStringLiteral("7")), 1, true},
        {"CT-e OS e CT-e: só o CT-e OS", cteos + cte, 1, false},
    };
    for (const Caso& caso : casos) {
        // LoadFromString adds to the list, so each case needs a fresh component for its count to
        // be exact.
        TDoxCTe outro;
        const QString erro = Falha([&] { outro.Conhecimentos().LoadFromString(caso.texto); });
        ASSERT_EQ(erro, QString()) << caso.nome;
        ASSERT_EQ(outro.Conhecimentos().Count(), caso.itens) << caso.nome;
        for (int i = 0; i < caso.itens; ++i)
            EXPECT_EQ(outro.Conhecimentos().Items(i).CTe.procCTe.nProt.isEmpty(), !caso.comProtocolo) << caso.nome;
    }
    TDoxCTe outro;
    EXPECT_TRUE(outro.Conhecimentos().LoadFromString(cteos + cte));
    EXPECT_EQ(outro.Conhecimentos().Items(0).CTe.ide.mod, 67);

    // Sem marca de fim: nada entra; o resultado diz se a lista já tinha itens.
    TDoxCTe vazio;
    EXPECT_FALSE(vazio.Conhecimentos().LoadFromString(QStringLiteral("<CTe><infCte/>")));
    // The text is the same as in the line above, yet the result is true because this list already
    // holds one item. A true result therefore does not prove that something was loaded; the
    // unchanged count of 1 does.
    EXPECT_TRUE(outro.Conhecimentos().LoadFromString(QStringLiteral("<CTe><infCte/>")));
    EXPECT_EQ(outro.Conhecimentos().Count(), 1);
}

TEST_F(ComponenteCTe, LidoSemAssinaturaAssinaQuandoPedido)
{
    const QString cte = ApoioCTe::Referencia(QStringLiteral("cte-rodo-400.xml"));
    pasta.Grava(QStringLiteral("entrada.xml"), cte.toUtf8());
    ASSERT_TRUE(comp->Conhecimentos().LoadFromFile(pasta.Arquivo(QStringLiteral("entrada.xml"))));
    Conhecimento& c = comp->Conhecimentos().Items(0);
    EXPECT_EQ(c.NomeArq, pasta.Arquivo(QStringLiteral("entrada.xml")));
    EXPECT_FALSE(c.XMLAtual().isEmpty());
    EXPECT_TRUE(c.XMLAtual().contains(QStringLiteral("<CTe")));
    // The file came without a signature, and asking for XMLAssinado is what produces one; the test
    // never calls Assinar.
    const QString assinado = c.XMLAssinado();
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Signature"))) << assinado.left(200).toStdString();

    // Arquivo que não abre: mensagem clara e nada entra.
    const int antes = comp->Conhecimentos().Count();
    EXPECT_TRUE(Falha([&] { comp->Conhecimentos().LoadFromFile(pasta.Arquivo(QStringLiteral("nao-existe.xml"))); })
                    .startsWith(QStringLiteral("Não foi possível ler o arquivo")));
    EXPECT_EQ(comp->Conhecimentos().Count(), antes);
}

TEST_F(ComponenteCTe, NomesDeArquivo)
{
    Conhecimento& c = Carregar();
    c.GerarXML();
    const QString id = c.NumID();
    ASSERT_EQ(id.size(), 44);
    EXPECT_EQ(c.CalcularNomeArquivo(), id + QStringLiteral("-cte.xml"));
    // A bare name is joined to the given folder with a slash, while a name that already has a path
    // is used as it stands and the folder is ignored.
    EXPECT_EQ(c.CalcularNomeArquivoCompleto(QStringLiteral("x.xml"), QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a/x.xml"));
    EXPECT_EQ(c.CalcularNomeArquivoCompleto(QStringLiteral("/outra/x.xml"), QStringLiteral("/tmp/a")),
        QStringLiteral("/outra/x.xml"));
    EXPECT_TRUE(c.CalcularNomeArquivoCompleto().startsWith(comp->Configuracoes().Arquivos().PathCTe()));

    // GravarXML com pasta no nome ignora a pasta dada.
    const QString destino = pasta.Arquivo(QStringLiteral("aqui.xml"));
    EXPECT_TRUE(c.GravarXML(destino, pasta.Arquivo(QStringLiteral("ignorada"))));
    EXPECT_EQ(c.NomeArq, destino);
    EXPECT_TRUE(QFileInfo::exists(destino));

    // Depois de GerarXML com outro Id, o arquivo fica na pasta e muda de nome.
    c.CTe.ide.nCT = 124;
    c.GerarXML();
    EXPECT_EQ(c.NomeArq, pasta.Arquivo(c.NumID() + QStringLiteral("-cte.xml")));

    // Id vazio ou vindo de fora com caminho não vira nome.
    for (const char* idRuim : {"", "CTe../../etc/passwd"}) {
        c.CTe.infCTe.Id = QLatin1String(idRuim);
        EXPECT_EQ(Falha([&] { c.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML")) << idRuim;
    }
}

TEST_F(ComponenteCTe, LigacaoComODACTENosDoisSentidos)
{
    TDoxCTeDACTEClass dacte;
    // Without a linked component the separator falls back to the vertical bar; once linked, it is
    // read from the component's settings, as the semicolon below shows.
    EXPECT_EQ(dacte.QuebradeLinha(), QStringLiteral("|"));
    {
        TDoxCTe a;
        TDoxCTe b;
        a.SetDACTE(&dacte);
        EXPECT_EQ(dacte.DoxCTE(), &a);
        // Moving the link from the DACTE's side must also clear the old component's pointer,
        // otherwise a would keep pointing to a DACTE that now serves b.
        dacte.SetDoxCTE(&b);
        EXPECT_EQ(a.DACTE(), nullptr);
        EXPECT_EQ(b.DACTE(), &dacte);
        b.Configuracoes().WebServices().SetQuebradeLinha(QStringLiteral(";"));
        EXPECT_EQ(dacte.QuebradeLinha(), QStringLiteral(";"));
    }
    // O componente destruído desfaz a ligação.
    EXPECT_EQ(dacte.DoxCTE(), nullptr);
    {
        // The reverse order: here the DACTE dies first and comp survives, so comp must drop its
        // pointer and afterwards report that no DACTE is associated.
        auto outro = std::make_unique<TDoxCTeDACTEClass>();
        comp->SetDACTE(outro.get());
    }
    EXPECT_EQ(comp->DACTE(), nullptr);
    EXPECT_EQ(Falha([&] { comp->ImprimirEvento(); }), QStringLiteral("Componente DACTE não associado."));
    EXPECT_EQ(Falha([&] { Carregar().Imprimir(); }), QStringLiteral("Componente DACTE não associado."));
}

// The base class prints nothing; each of these operations throws with its own name as the message,
// so a derived class has to override those it wants to offer, as TDACTETeste does.
TEST_F(ComponenteCTe, OperacoesDeImpressaoDaBaseFalhamComOProprioNome)
{
    TDoxCTeDACTEClass dacte;
    QBuffer b;
    EXPECT_EQ(Falha([&] { dacte.ImprimirDACTE(); }), QStringLiteral("ImprimirDACTE"));
    EXPECT_EQ(Falha([&] { dacte.ImprimirDACTEPDF(&b); }), QStringLiteral("ImprimirDACTEPDF"));
    EXPECT_EQ(Falha([&] { dacte.ImprimirEVENTOPDF(); }), QStringLiteral("ImprimirEVENTOPDF"));
    EXPECT_EQ(Falha([&] { dacte.ImprimirINUTILIZACAO(); }), QStringLiteral("ImprimirINUTILIZACAO"));
}

TEST_F(ComponenteCTe, PastaDoPDFComLiteralDoModelo)
{
    TDoxCTeDACTEClass dacte;
    const QString base = pasta.Arquivo(QStringLiteral("pdf"));
    // With no component linked there are no settings to consult, so the folder comes back
    // unchanged.
    EXPECT_EQ(dacte.FormatarPathPDF(base), base);
    comp->SetDACTE(&dacte);
    TArquivosConfCTe& arq = comp->Configuracoes().Arquivos();
    arq.SetSepararPorModelo(true);
    Conhecimento& c = comp->Conhecimentos().Add();
    ApoioCTe::MontarCTeOS(c.CTe);
    // Separating by model is not enough to put the literal in the path; it appears only after
    // SetAdicionarLiteral is switched on as well.
    EXPECT_FALSE(dacte.FormatarPathPDF(base).contains(QStringLiteral("CTeOS")));
    arq.SetAdicionarLiteral(true);
    EXPECT_TRUE(dacte.FormatarPathPDF(base).contains(QStringLiteral("CTeOS"))) << dacte.FormatarPathPDF(base).toStdString();
}

TEST_F(ComponenteCTe, EmailComPDFApagaOTemporarioMesmoNaFalha)
{
    TDACTETeste dacte;
    dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
    // The test printer does not create its folder, so without this the PDF could not be written
    // and the file checks below would prove nothing.
    QDir().mkpath(pasta.Arquivo(QStringLiteral("pdf")));
    TMailTeste mail;
    Conhecimento& c = Carregar();
    c.GerarXML();
    // Tried before mail or DACTE is linked, to show that the missing mail component is the error
    // reported.
    EXPECT_EQ(Falha([&] { c.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e")); }),
        QStringLiteral("Componente DoxMail não associado"));
    comp->SetMAIL(&mail);
    comp->SetDACTE(&dacte);
    const QString pdf = pasta.Arquivo(QStringLiteral("pdf/")) + c.NumID() + QStringLiteral("-cte.pdf");

    mail.Falhar = true;
    // The last argument decides what happens to the PDF: with false it is removed, even though
    // Send throws. The print counter proves that a file was really requested before it vanished.
    EXPECT_FALSE(Falha([&] { c.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e"), {}, true, {}, {}, {}, false); })
                     .isEmpty());
    EXPECT_EQ(dacte.PDFs, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The status must return to idle after the exception too, or the component would look busy
    // from then on.
    EXPECT_EQ(comp->Status(), StatusCTe::stIdle);

    mail.Falhar = false;
    // The failed attempt may have left names behind, so the lists are emptied to make the next
    // checks speak only for the successful send.
    mail.Anexos.clear();
    mail.AnexoExistia.clear();
    c.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e"), {}, true, {}, {}, {}, true);
    EXPECT_TRUE(mail.Anexos.contains(pdf));
    EXPECT_TRUE(mail.Anexos.contains(c.NumID() + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(mail.XML.contains("<CTe"));
    // The same call with true as the last argument keeps the PDF on disk after the message is
    // sent.
    EXPECT_TRUE(QFileInfo::exists(pdf));

    // Sem o PDF: nenhuma impressão.
    c.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e"), {}, false);
    // Two prints so far, one for the failed message and one for the successful one; the message
    // without a PDF must not add a third.
    EXPECT_EQ(dacte.PDFs, 2);
    EXPECT_TRUE(Estados.contains(StatusCTe::stCTeEmail));

    // Com outro nome de documento, segue anexo o arquivo que a impressão gravou.
    dacte.SetNomeDocumento(QStringLiteral("frete-cliente.pdf"));
    mail.Anexos.clear();
    c.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CT-e"), {}, true, {}, {}, {}, true);
    EXPECT_TRUE(mail.Anexos.contains(pasta.Arquivo(QStringLiteral("pdf/")) + QStringLiteral("frete-cliente.pdf")))
        << mail.Anexos.join(QLatin1Char(' ')).toStdString();
}

// ------------------------------------------------------------ textos de fora

TEST_F(ComponenteCTe, TextosDeForaSaemSimplesOuRecusadosComCampoECaractere)
{
    for (const TTextoFiscalCaso& caso : TextosFiscaisDeFora()) {
        // Carregar appends, so without clearing, the documents of earlier cases would pile up in
        // the list.
        comp->Conhecimentos().Clear();
        Conhecimento& c = Carregar();
        c.CTe.Compl.xObs = caso.entrada;
        c.Assinar();
        const QString falha = Falha([&] { c.Validar(); });
        // The helper receives both the signed text and the validation message, because a case may
        // end in simplified text or in a refusal that names the field.
        ConfereTextoFiscal(caso, c.XMLAssinado(), falha, QStringLiteral("xObs"));
    }
}

TEST_F(ComponenteCTe, XCampoSaiComoAConferenciaOLe)
{
    Conhecimento& c = Carregar();
    TObsContCollectionItem& obs = c.CTe.Compl.ObsCont.New();
    // The input combines outer spaces, an en dash and a control character. The expected attribute
    // is Lote-A: trimmed, with a plain hyphen and without the control character.
    obs.xCampo = QString::fromUtf16(u"  Lote\u2013A\u001D  ");
    obs.xTexto = QStringLiteral("123");
    c.Assinar();
    EXPECT_EQ(Falha([&] { c.Validar(); }), QString());
    EXPECT_TRUE(c.XMLAssinado().contains(QStringLiteral("<ObsCont xCampo=\"Lote-A\"><xTexto>123</xTexto>")))
        << c.XMLAssinado().toStdString();
}

TEST_F(ComponenteCTe, DocumentoGravadoEPastaSoDoDono)
{
    comp->Configuracoes().Arquivos().SetSalvar(true);
    // Neither novas nor cte exists yet, so saving has to create two levels of folders.
    comp->Configuracoes().Arquivos().SetPathCTe(pasta.Arquivo(QStringLiteral("novas/cte")));
    Conhecimento& c = Carregar();
    c.Assinar();
    ASSERT_EQ(Gravados().size(), 1) << Gravados().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ConfereSoDoDono(pasta.Arquivo(QStringLiteral("novas"))), 1);
    // Looks at the upper folder as well as the saved file: mode 0700 gives access to the owner
    // alone, and it must also hold for a parent folder created along the way.
    EXPECT_EQ(ModoDoArquivo(pasta.Arquivo(QStringLiteral("novas"))), 0700u);
}

}  // namespace componente_c_te_test
