/*
 * Checks the configuration tree of the fiscal engine, both the general one and the NF-e one built
 * on it: starting values, the corrections the setters make, and the folders worked out for
 * documents. Values set on the tree are followed in three directions: into the security object of
 * a component, through an INI written and read back, and into a copy made with Assign. The tests
 * build their own objects, so what one sets does not reach another. Inside a test, however, the
 * steps share an object and many expectations depend on what the previous lines left in it.
 */
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"

#include "tests/fiscal_engine/DFeBaseApoio.h"

#include <QDir>
#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {
// Supplies pasta, the temporary folder. The default paths are expected below it, so the tests
// write their folders there and not beside the real program.
class Configuracoes : public TesteComPasta {};
} // namespace

TEST_F(Configuracoes, PadroesERegrasDeValor)
{
    // A fresh object is read before any setter runs, so these are the true defaults. Paired
    // readings must agree, such as SP with 35 and moNFe with 55. The default folders end in a
    // slash, which matters to code that appends a file name to them.
    TConfiguracoesNFe c;
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libNone);
    EXPECT_TRUE(c.Geral().Salvar());
    EXPECT_FALSE(c.WebServices().Salvar());
    EXPECT_TRUE(c.Arquivos().Salvar());
    EXPECT_EQ(c.WebServices().UF(), "SP");
    EXPECT_EQ(c.WebServices().UFCodigo(), 35);
    EXPECT_EQ(c.WebServices().Ambiente(), TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.WebServices().AmbienteCodigo(), 2);
    EXPECT_EQ(c.WebServices().TimeOut(), 5000);
    EXPECT_EQ(c.WebServices().QuebradeLinha(), "|");
    EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 1);
    EXPECT_EQ(c.SessaoIni(), "NFe");
    EXPECT_EQ(c.Geral().ModeloDF(), TpcnModeloDF::moNFe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 55);
    EXPECT_EQ(c.Geral().VersaoDF(), TpcnVersaoDF::ve400);
    EXPECT_EQ(c.Geral().VersaoQRCode(), TpcnVersaoQrCode::veqr200);
    EXPECT_TRUE(c.Geral().CamposFatObrigatorios());
    EXPECT_EQ(c.Arquivos().PathSalvar(), pasta.Caminho() + "/Docs/");
    EXPECT_EQ(c.Arquivos().PathSchemas(), pasta.Caminho() + "/Schemas/");
    EXPECT_EQ(c.Arquivos().IniServicos(), pasta.Caminho() + "/DoxNFeServicos.ini");

    // Zero attempts is not accepted as "do not try": it reads back as 5, while 3 is kept.
    c.WebServices().SetTentativas(0);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    c.WebServices().SetTentativas(3);
    EXPECT_EQ(c.WebServices().Tentativas(), 3);
    // The interval has a floor of 1000: 200 is raised to it and 1500 passes unchanged.
    c.WebServices().SetIntervaloTentativas(200);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
    c.WebServices().SetIntervaloTentativas(1500);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1500u);
    // An unknown code, a lower-case one and an empty one all read back as SP with code 35. The
    // lower-case "rs" shows that the match is case-sensitive, since "RS" just below gives 43.
    for (const char* uf : {"XX", "rs", ""}) {
        c.WebServices().SetUF(QString::fromLatin1(uf));
        EXPECT_EQ(c.WebServices().UF(), "SP");
        EXPECT_EQ(c.WebServices().UFCodigo(), 35);
    }
    c.WebServices().SetUF(QStringLiteral("RS"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 43);
    // Spaces are removed inside the serial number as well as around it, and letters go to upper
    // case, so numbers pasted in different layouts compare equal.
    c.Certificados().SetNumeroSerie(QStringLiteral(" 0a 1b 2c "));
    EXPECT_EQ(c.Certificados().NumeroSerie(), "0A1B2C");
    // The text "erro" has no %MSG% and gives the default template back, so the message itself is
    // not lost from the alert. "%MSG%!" carries the mark and is kept as typed.
    c.Geral().SetFormatoAlerta(QStringLiteral("erro"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    c.Geral().SetFormatoAlerta(QStringLiteral("%MSG%!"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), "%MSG%!");
    // Day folders depend on month folders: turning day on turns month on, and turning month off
    // takes day with it. Callers that set both must mind the order of the two calls.
    c.Arquivos().SetSepararPorDia(true);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    c.Arquivos().SetSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());
    c.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    // The identifier is brought to six digits: "12" is padded with zeros to "000012", and "abc",
    // which has no digits, ends as "000000".
    c.Geral().SetIdCSC(QStringLiteral("12"));
    EXPECT_EQ(c.Geral().IdCSC(), "000012");
    c.Geral().SetIdCSC(QStringLiteral("abc"));
    EXPECT_EQ(c.Geral().IdCSC(), "000000");
    c.Geral().SetCSC(QStringLiteral("  ABC123  "));
    EXPECT_EQ(c.Geral().CSC(), "ABC123");
    c.Certificados().SetSenha(QStringLiteral("s3nh@"));
    EXPECT_EQ(c.Certificados().Senha(), "s3nh@");
}

TEST_F(Configuracoes, BibliotecasEscolhidasJuntas)
{
    TConfiguracoes c;
    // One choice fills the three parts: cryptography, HTTP and XML signature.
    c.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(c.Geral().SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(c.Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libWinCrypt);
    // SSLLib follows the parts. WinCrypt cryptography with OpenSSL HTTP matches no ready-made set,
    // so it reads libCustom. Moving cryptography to OpenSSL as well completes the other set,
    // because both sets use xsLibXml2 for signing.
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libCustom);
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libOpenSSL);
    // Choosing libCustom leaves the parts as they were, so the OpenSSL choice made above is still
    // there.
    c.Geral().SetSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(c.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
}

TEST_F(Configuracoes, RepasseAoObjetoDeSeguranca)
{
    TDoxDFeTeste dfe;
    // The reference matters: the setters must act on the tree that belongs to dfe, since a copy
    // would not reach its security object. Each value is then read from dfe.SSL() with no separate
    // call to apply it.
    TConfiguracoes& c = dfe.Configuracoes();
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    EXPECT_EQ(dfe.SSL().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(dfe.SSL().SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(dfe.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    // 30000 differs from the default of 5000, so the reading below proves that the new value was
    // passed on.
    c.WebServices().SetTimeOut(30000);
    c.WebServices().SetTimeOutPorThread(true);
    c.WebServices().SetSSLType(TSSLType::LT_TLSv1_3);
    c.WebServices().SetProxyHost(QStringLiteral("proxy.local"));
    c.WebServices().SetProxyPort(QStringLiteral("3128"));
    c.WebServices().SetProxyUser(QStringLiteral("u"));
    c.WebServices().SetProxyPass(QStringLiteral("p"));
    c.Certificados().SetNumeroSerie(QStringLiteral("ab cd"));
    c.Certificados().SetSenha(QStringLiteral("1234"));
    c.Certificados().SetArquivoPFX(QStringLiteral("/tmp/cert.pfx"));
    EXPECT_EQ(dfe.SSL().TimeOut(), 30000);
    EXPECT_TRUE(dfe.SSL().TimeOutPorThread());
    EXPECT_EQ(dfe.SSL().SSLType(), TSSLType::LT_TLSv1_3);
    EXPECT_EQ(dfe.SSL().ProxyHost(), "proxy.local");
    EXPECT_EQ(dfe.SSL().ProxyPort(), "3128");
    EXPECT_EQ(dfe.SSL().ProxyUser(), "u");
    EXPECT_EQ(dfe.SSL().ProxyPass(), "p");
    EXPECT_EQ(dfe.SSL().Senha(), "1234");
    EXPECT_EQ(dfe.SSL().ArquivoPFX(), "/tmp/cert.pfx");
}

TEST_F(Configuracoes, IniSemSessaoSoDFeEProxy)
{
    TConfiguracoes c;
    TArquivoIni ini;
    c.GravarIni(ini);
    // The general tree has no section of its own, unlike the NF-e one, whose section is "NFe". The
    // comparison also fixes the order of the two sections.
    EXPECT_EQ(ini.Secoes(), QStringList({"DFe", "Proxy"}));
    // Sem chave do INI, a senha do certificado e a do proxy não são gravadas.
    c.Certificados().SetSenha(QStringLiteral("segredo"));
    c.WebServices().SetProxyPass(QStringLiteral("segredo"));
    TArquivoIni ini2;
    c.GravarIni(ini2);
    EXPECT_FALSE(ini2.ExisteChave(QStringLiteral("DFe"), QStringLiteral("Senha")));
    EXPECT_FALSE(ini2.ExisteChave(QStringLiteral("Proxy"), QStringLiteral("Senha")));
    // Searching the whole text also catches a password written under some other key, which the two
    // key checks above would miss.
    EXPECT_FALSE(ini2.Texto().contains(QStringLiteral("segredo")));
}

TEST_F(Configuracoes, IniIdaEVoltaComSegredosCifrados)
{
    // Most values set here differ from the defaults, such as MG for SP, production for
    // homologation and 30000 for 5000, so a key that failed to be written or read would show up in
    // b.
    TConfiguracoesNFe a;
    a.SetChaveCryptINI(QStringLiteral("chave-do-programa"));
    a.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    a.Geral().SetFormaEmissao(TDoxTipoEmissao::teSVCAN);
    a.Geral().SetSalvar(false);
    a.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    a.Geral().SetIdCSC(QStringLiteral("7"));
    a.Geral().SetCSC(QStringLiteral("CSC-SECRETO"));
    a.Geral().SetForcarGerarTagRejeicao938(TForcarGeracaoTag::fgtSempre);
    a.WebServices().SetUF(QStringLiteral("MG"));
    a.WebServices().SetAmbiente(TDoxTipoAmbiente::taProducao);
    a.WebServices().SetTimeOut(30000);
    a.WebServices().SetSalvar(true);
    // TimeZoneConf and DownloadDFe hand out references, and their fields are changed directly,
    // without a setter.
    a.WebServices().TimeZoneConf().ModoDeteccao = TTimeZoneModoDeteccao::tzManual;
    a.WebServices().TimeZoneConf().TimeZoneStr = QStringLiteral("-03:00");
    a.WebServices().SetProxyHost(QStringLiteral("proxy"));
    a.WebServices().SetProxyPass(QStringLiteral("senha-proxy"));
    a.Certificados().SetSenha(QStringLiteral("senha-cert"));
    // The explicit length of 5 is needed because the data begins with a zero byte; built from the
    // bare literal, the array would end there and be empty. It also proves that binary content
    // survives the text of the INI.
    a.Certificados().SetDadosPFX(QByteArray("\x00\x01pfx", 5));
    a.Arquivos().SetPathSalvar(QStringLiteral("/dados/docs"));
    a.Arquivos().SetSepararPorDia(true);
    a.Arquivos().DownloadDFe().SepararPorNome = true;
    a.Arquivos().SetPathEvento(QStringLiteral("/dados/eventos"));
    a.RespTec().SetIdCSRT(2);
    a.RespTec().SetCSRT(QStringLiteral("CSRT-SECRETO"));

    TArquivoIni ini;
    a.GravarIni(ini);
    const QString texto = ini.Texto();
    EXPECT_EQ(ini.LeTexto(QStringLiteral("NFe"), QStringLiteral("TagNT2018005")), "3");
    // Two settings are called Salvar, one for the web services and one general. They are given
    // opposite values so that swapped keys, SalvarWS and SalvarGer, would be noticed.
    EXPECT_EQ(ini.LeTexto(QStringLiteral("NFe"), QStringLiteral("SalvarWS")), "1");
    EXPECT_EQ(ini.LeTexto(QStringLiteral("NFe"), QStringLiteral("SalvarGer")), "0");
    EXPECT_EQ(ini.LeTexto(QStringLiteral("DFe"), QStringLiteral("UF")), "MG");
    EXPECT_EQ(ini.LeTexto(QStringLiteral("Proxy"), QStringLiteral("Servidor")), "proxy");
    // The Base64 form is searched too, because merely encoding a secret would pass the plain
    // search while leaving it readable by anyone.
    for (const char* segredo : {"senha-cert", "senha-proxy", "CSC-SECRETO", "CSRT-SECRETO"}) {
        EXPECT_FALSE(texto.contains(QString::fromLatin1(segredo))) << segredo;
        EXPECT_FALSE(texto.contains(QString::fromLatin1(QByteArray(segredo).toBase64()))) << segredo;
    }

    TConfiguracoesNFe b;
    // The key must match the one used for writing and be in place before LerIni, which needs it to
    // recover the encrypted values.
    b.SetChaveCryptINI(QStringLiteral("chave-do-programa"));
    b.LerIni(ini, true);
    EXPECT_EQ(b.Geral().SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_EQ(b.Geral().FormaEmissao(), TDoxTipoEmissao::teSVCAN);
    EXPECT_FALSE(b.Geral().Salvar());
    EXPECT_EQ(b.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(b.Geral().IdCSC(), "000007");
    EXPECT_EQ(b.Geral().CSC(), "CSC-SECRETO");
    EXPECT_EQ(b.Geral().ForcarGerarTagRejeicao938(), TForcarGeracaoTag::fgtSempre);
    EXPECT_EQ(b.WebServices().UFCodigo(), 31);
    EXPECT_EQ(b.WebServices().Ambiente(), TDoxTipoAmbiente::taProducao);
    EXPECT_EQ(b.WebServices().TimeOut(), 30000);
    EXPECT_TRUE(b.WebServices().Salvar());
    EXPECT_EQ(b.WebServices().TimeZoneConf().ModoDeteccao, TTimeZoneModoDeteccao::tzManual);
    EXPECT_EQ(b.WebServices().TimeZoneConf().TimeZoneStr, "-03:00");
    EXPECT_EQ(b.WebServices().ProxyPass(), "senha-proxy");
    EXPECT_EQ(b.Certificados().Senha(), "senha-cert");
    EXPECT_EQ(b.Certificados().DadosPFX(), QByteArray("\x00\x01pfx", 5));
    // PathSalvar gains a final slash when set, while PathEvento, checked below, comes back exactly
    // as given.
    EXPECT_EQ(b.Arquivos().PathSalvar(), "/dados/docs/");
    // Month was not set directly in a: it comes from turning day on.
    EXPECT_TRUE(b.Arquivos().SepararPorMes());
    EXPECT_TRUE(b.Arquivos().SepararPorDia());
    EXPECT_TRUE(b.Arquivos().DownloadDFe().SepararPorNome);
    EXPECT_EQ(b.Arquivos().PathEvento(), "/dados/eventos");
    EXPECT_EQ(b.RespTec().IdCSRT(), 2);
    EXPECT_EQ(b.RespTec().CSRT(), "CSRT-SECRETO");

    // Cópia da árvore, com as partes da NF-e.
    TConfiguracoesNFe d;
    // d has no INI key of its own, so the secrets must arrive from b already deciphered.
    d.Assign(b);
    EXPECT_EQ(d.Geral().CSC(), "CSC-SECRETO");
    EXPECT_EQ(d.Certificados().Senha(), "senha-cert");
    EXPECT_EQ(d.Arquivos().PathEvento(), "/dados/eventos");
    EXPECT_EQ(d.WebServices().UF(), "MG");
}

TEST_F(Configuracoes, IniFormasAntigasEAmbienteInvalido)
{
    // Arquivo antigo: senha em Base64 simples, senha do proxy cifrada com o
    // servidor, CSC e CSRT em claro.
    const QByteArray proxy = StrCrypt("pp", "host.antigo").toBase64();
    // The proxy password can be recovered only if Servidor holds the same "host.antigo" used to
    // cipher it above. Ambiente=5 is out of range on purpose, for the two readings that follow.
    TArquivoIni ini = TArquivoIni::DeTexto(QByteArray("[DFe]\nSenha=") + QByteArray("velha").toBase64()
        + "\n[Proxy]\nServidor=host.antigo\nSenha=" + proxy + "\n[NFe]\nCSC=CSC-CLARO\nCSRT=CSRT-CLARO\nAmbiente=5\n");
    TConfiguracoesNFe c;
    // No INI key is set and the second argument is left out: the old forms are still understood,
    // and the invalid Ambiente does not stop the reading.
    c.LerIni(ini);
    EXPECT_EQ(c.Certificados().Senha(), "velha");
    EXPECT_EQ(c.WebServices().ProxyPass(), "pp");
    EXPECT_EQ(c.Geral().CSC(), "CSC-CLARO");
    EXPECT_EQ(c.RespTec().CSRT(), "CSRT-CLARO");
    EXPECT_EQ(c.WebServices().Ambiente(), TDoxTipoAmbiente::taHomologacao);  // fora da faixa: ignorado
    try {
        // With true, the same text must raise an exception on the value 5. ADD_FAILURE runs only
        // if LerIni returns normally, so a silent acceptance fails the test.
        c.LerIni(ini, true);
        ADD_FAILURE();
    } catch (const EDoxConversaoEnumeradoException& e) {
        EXPECT_EQ(e.Mensagem(), "5 não é valor válido para TDoxTipoAmbiente");
    }
    // Chaves ausentes deixam os valores; as senhas e DadosPFX ausentes limpam.
    c.Certificados().SetDadosPFX("abc");
    // The text has an empty [NFe] and no [DFe]. CSC therefore keeps the value from the earlier
    // reading, while DadosPFX, filled just above, must come back empty.
    c.LerIni(TArquivoIni::DeTexto(QByteArray("[NFe]\n")));
    EXPECT_EQ(c.Geral().CSC(), "CSC-CLARO");
    EXPECT_TRUE(c.Certificados().Senha().isEmpty());
    EXPECT_TRUE(c.Certificados().DadosPFX().isEmpty());
}

TEST_F(Configuracoes, PastasDosDocumentos)
{
    TConfiguracoesNFe c;
    TArquivosConfNFe& a = c.Arquivos();
    const QString base = pasta.Arquivo(QStringLiteral("base"));
    a.SetSepararPorCNPJ(true);
    a.SetSepararPorModelo(true);
    a.SetSepararPorMes(true);
    a.SetAdicionarLiteral(true);
    // The CNPJ loses its punctuation to become a folder name, and December 2024 becomes "202412".
    // The two "NFe" folders have different sources: the one before the date is the model, the last
    // argument, and the one at the end is the literal, the second argument.
    const QString r = a.GetPath(base, QStringLiteral("NFe"), QStringLiteral("11.111.111/0001-91"), QString(),
        QDate(2024, 12, 10), QStringLiteral("NFe"));
    EXPECT_EQ(r, base + "/11111111000191/NFe/202412/NFe");
    // GetPath also creates the folders, besides returning the path.
    EXPECT_TRUE(QDir(r).exists());
    ASSERT_EQ(a.OrdenacaoPath().Count(), 4);
    EXPECT_EQ(a.OrdenacaoPath().Items(0), TTagOrdenacaoPath::opCNPJ);
    EXPECT_EQ(a.OrdenacaoPath().Items(3), TTagOrdenacaoPath::opLiteral);
    // A ordem fica: mudar as opções não a refaz.
    a.SetSepararPorCNPJ(false);
    // CNPJ separation is now off, yet "1" still appears as a folder, since the order already built
    // is the one followed.
    EXPECT_EQ(a.GetPath(base, QStringLiteral("NFe"), QStringLiteral("1"), QString(), QDate(2024, 1, 2),
                  QStringLiteral("NFe")),
        base + "/1/NFe/202401/NFe");

    // Só o literal, com a pasta base já terminando nele.
    TConfiguracoesNFe c2;
    c2.Arquivos().SetAdicionarLiteral(true);
    const QString baseNFe = pasta.Arquivo(QStringLiteral("x/NFe"));
    // The literal is not repeated when the base ends in it: the result is x/NFe and not x/NFe/NFe.
    // The null date does no harm because no date separation is on.
    EXPECT_EQ(c2.Arquivos().GetPath(baseNFe, QStringLiteral("NFe"), QString(), QString(), QDate()), baseNFe);

    // Ano, mês e dia em pastas separadas; IE só com dígitos.
    TConfiguracoesNFe c3;
    // With year separation on, the date is split into 2024, 03 and 05, where month alone gave a
    // joined "202412". IE is switched on last but comes first in the path, so the order of these
    // calls does not decide the order of the folders.
    c3.Arquivos().SetSepararPorAno(true);
    c3.Arquivos().SetSepararPorDia(true);
    c3.Arquivos().SetSepararPorIE(true);
    EXPECT_EQ(c3.Arquivos().GetPath(base, QString(), QString(), QStringLiteral("111.222"), QDate(2024, 3, 5)),
        base + "/111222/2024/03/05");

    // NF-e modelo 65 com modelo e literal: uma só pasta "NFCe".
    TConfiguracoesNFe c4;
    c4.Arquivos().SetSepararPorModelo(true);
    c4.Arquivos().SetAdicionarLiteral(true);
    c4.Arquivos().SetPathNFe(base);
    // Model and literal would both add "NFCe", and the repetition is collapsed into one folder.
    // Model 0 gives "NFe" in this default setup.
    EXPECT_EQ(c4.Arquivos().GetPathNFe(QDate(), QString(), QString(), 65), base + "/NFCe");
    EXPECT_EQ(c4.Arquivos().GetPathNFe(QDate(), QString(), QString(), 0), base + "/NFe");
    c4.Arquivos().SetPathEvento(base);
    EXPECT_EQ(c4.Arquivos().GetPathEvento(TDoxTipoEvento::teCancelamento), base + "/Evento/Cancelamento");
    c4.Arquivos().SetPathInu(base);
    // Here the model folder "NFe" and the literal "Inu" differ, so both remain.
    EXPECT_EQ(c4.Arquivos().GetPathInu(QString(), QString(), QStringLiteral("NFe")), base + "/NFe/Inu");

    // Pasta padrão: PathSalvar.
    TConfiguracoesNFe c5;
    // The result has no final slash, although PathSalvar itself ends in one.
    EXPECT_EQ(c5.Arquivos().GetPathNFe(), pasta.Caminho() + "/Docs");
    // Downloads: pasta do nome (só letras e dígitos) e literal "Down".
    c5.Arquivos().DownloadDFe().SepararPorNome = true;
    c5.Arquivos().SetAdicionarLiteral(true);
    // "../Forn & Cia" is reduced to "FornCia": with the dots and the slash gone, the name cannot
    // move the download to a parent folder.
    EXPECT_EQ(c5.Arquivos().GetPathDownload(QStringLiteral("../Forn & Cia"), QString(), QString(), QDate()),
        pasta.Caminho() + "/Docs/FornCia/Down");
    // The name is empty here, so no folder is added for it even with SepararPorNome on. The event
    // puts "Evento" and its own name in the path, and "Down" does not appear.
    EXPECT_EQ(c5.Arquivos().GetPathDownloadEvento(TDoxTipoEvento::teManifDestCiencia, QString(), QString(), QString(),
                  QDate()),
        pasta.Caminho() + "/Docs/Evento/ManifDestCiencia");
}
