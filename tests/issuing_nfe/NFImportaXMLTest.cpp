// Importação de XML de NF num banco embarcado de verdade, com arquivos
// pequenos montados aqui: nota própria recuperada como está (autorizada ou
// cancelada, filhos e contadores), nota de terceiro virando rascunho de
// devolução (cliente e produtos cadastrados, vínculos reaproveitados na
// segunda nota), e as recusas.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_import.h"
#include "masterdata/model.produto_vinculo.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/issuing_nfe/NFXmlTeste.h"
#include "tests/support/MutacaoXml.h"

#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/CertificadosTeste.h"

#include <QRegularExpression>

namespace nf_importa_xml_test {

namespace {

class NFImportaXML : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        pasta.PoeSchemasDoPrograma();
        Config->SetCNPJ(CnpjEmpresa);
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
        Config->SetNFSerie55(1);
    }
    QString Arquivo(const QString& nome, const QString& conteudo) { return GravaArquivoNF(pasta.Arquivo(nome), conteudo); }
    TRetornoImportNF Importa(const QString& caminho)
    {
        TRetornoImportNF r;
        NovoNFImportModel()->importaXML(caminho, r);
        return r;
    }
    int Conta(const QString& sql) { return int(banco.Inteiro(sql)); }
};

TEST_F(NFImportaXML, NotaPropriaVoltaComoEstaComOsFilhos)
{
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("100"));
    TArquivoNF a;
    a.extrasIde = QStringLiteral("<NFref><refCTe>35260311222333000181570010000000011123456780</refCTe></NFref>");
    // com o protocolo assinado pela autorizadora: entra autorizada
    const QString caminho = Arquivo(QStringLiteral("propria.xml"), ComRespostasAssinadas(Xml(a)));
    const TRetornoImportNF r = Importa(caminho);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Propria);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Nota PRÓPRIA recuperada: modelo 55, série 1, nº 120, 2 item(ns)."));
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.Chave, Chave(a));
    EXPECT_TRUE(r.ClienteNovo) << "NF-e com destinatário de documento cadastra o cliente";
    EXPECT_GT(r.IDCliente, 1);

    std::shared_ptr<INF> nf;
    NovoNFModel()->find(r.ID, nf);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(nf->GetCSTAT(), 100);
    EXPECT_EQ(nf->GetXMOTIVO(), QStringLiteral("AUTORIZADO O USO DA NF-E"));
    EXPECT_EQ(nf->GetNPROT(), QStringLiteral("135260000012345"));
    EXPECT_EQ(nf->GetVNF(), Currency::DeBruto(161800));
    EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("121"));

    // Itens com todas as linhas de imposto; IBS/CBS e IS ausentes = -1; IPI ausente = NULL.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1 AND IPI_CST IS NULL AND CEAN = ''").arg(r.ID)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_ICMS M JOIN NF_ITENS I ON I.ID = M.ID_ITEM WHERE I.ID_NF = %1").arg(r.ID)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_IBSCBS M JOIN NF_ITENS I ON I.ID = M.ID_ITEM "
                                   "WHERE I.ID_NF = %1 AND M.CST = -1 AND M.IS_CST = -1").arg(r.ID)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT CSOSN_CST FROM NF_ITENS WHERE ID_NF = %1 AND NITEM = 1").arg(r.ID)), 102);
    EXPECT_EQ(Conta(QStringLiteral("SELECT CSOSN_CST FROM NF_ITENS WHERE ID_NF = %1 AND NITEM = 2").arg(r.ID)), 10);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_ICMS M JOIN NF_ITENS I ON I.ID = M.ID_ITEM "
                                   "WHERE I.ID_NF = %1 AND M.VICMSST = 0.18 AND M.MOTDESICMS IS NULL").arg(r.ID)), 1);
    // Troco só no primeiro pagamento; duplicata, volume com lacres, referência ao CT-e.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(r.ID)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1 AND VTROCO = 3.82 AND TPAG = 1").arg(r.ID)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_DUP WHERE ID_NF = %1 AND DVENC = '2026-04-10'").arg(r.ID)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_VOL_LACRE L JOIN NF_VOL V ON V.ID = L.ID_VOL WHERE V.ID_NF = %1").arg(r.ID)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT TIPO FROM NF_REF WHERE ID_NF = %1").arg(r.ID)), 4);

    // O mesmo arquivo de novo: recusado com o ID interno da primeira.
    const TRetornoImportNF r2 = Importa(caminho);
    EXPECT_FALSE(r2.Sucesso);
    EXPECT_EQ(r2.Mensagem, QStringLiteral("Esta chave já está cadastrada (NF interna nº %1). Exclua a nota existente "
                                          "antes de importar de novo.").arg(r.ID));
}

// "ISENTO" na retirada, na entrega e na transportadora volta como está, como
// a nota é escrita; a IE com pontuação volta só com os dígitos.
TEST_F(NFImportaXML, IsentoFicaNaRetiradaEntregaETransportadora)
{
    TArquivoNF a;
    a.numero = 130;
    a.assinada = false;
    auto local = [](const char* grupo, const char* ie) {
        return QStringLiteral("<%1><CNPJ>11222333000181</CNPJ><xNome>Local</xNome><xLgr>Rua C</xLgr><nro>3</nro>"
                              "<xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>"
                              "<IE>%2</IE></%1>")
            .arg(QLatin1String(grupo), QLatin1String(ie));
    };
    QString xml = Xml(a);
    xml.replace(QStringLiteral("</dest>"), QStringLiteral("</dest>") + local("retirada", "ISENTO") +
                                               local("entrega", "123456789012"));
    xml.replace(QStringLiteral("<transp><modFrete>0</modFrete>"),
                QStringLiteral("<transp><modFrete>0</modFrete><transporta><CNPJ>11222333000181</CNPJ>"
                               "<xNome>Transportes Exemplo</xNome><IE>ISENTO</IE></transporta>"));
    const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("isento.xml"), ComRespostasAssinadas(AssinaNF(xml))));
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(r.ID, nf);
    EXPECT_EQ(nf->GetRETIRADA_IE(), QStringLiteral("ISENTO"));
    EXPECT_EQ(nf->GetENTREGA_IE(), QStringLiteral("123456789012"));
    EXPECT_EQ(nf->GetTRANSP_IE(), QStringLiteral("ISENTO"));
}

// A recusa de um arquivo mal escrito ou fora do schema diz o motivo em
// português, sem o texto em inglês nem o código do leitor de XML.
TEST_F(NFImportaXML, RecusaDitaEmPortugues)
{
    TArquivoNF a;
    a.numero = 131;
    a.assinada = false;
    const QString xml = Xml(a);
    a.assinada = true;
    const QString assinado = Xml(a);
    const struct {
        const char* caso;
        QString texto;
        QString motivo;
    } casos[] = {
        {"cortado no meio", xml.left(xml.indexOf(QStringLiteral("<det "))),
         QStringLiteral("o arquivo termina antes de fechar a marca <")},
        {"marca fechada por outra", QString(xml).replace(QStringLiteral("</xNome>"), QStringLiteral("</xNom>")),
         QStringLiteral("a marca <xNome> (linha 1) é fechada por </xNom>")},
        {"um & solto", QString(xml).replace(QStringLiteral("Cliente da nota"), QStringLiteral("Cliente & Cia")),
         QStringLiteral("um \"&\" solto no texto (no XML ele se escreve &amp;)")},
        {"versão fora do formato no atributo",
         QString(assinado).replace(QStringLiteral("<protNFe versao=\"4.00\""), QStringLiteral("<protNFe versao=\"4.0x\"")),
         QStringLiteral("o valor \"4.0x\" no atributo versao de <protNFe> não segue o formato que o schema pede")},
    };
    static const QRegularExpression ingles(
        QStringLiteral("\\b(Element|expected|tag|line|content|attribute|is not|Opening|Premature|EntityRef)\\b"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("mal.xml"), c.texto));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_TRUE(r.Mensagem.contains(c.motivo)) << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Mensagem.contains(ingles)) << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Mensagem.contains(QStringLiteral(" em o "))) << r.Mensagem.toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
}

TEST_F(NFImportaXML, CanceladaEntraCanceladaEEmpresaPorCPF)
{
    Config->SetCNPJ(QString());
    Config->SetCPF(QStringLiteral("52998224725"));
    TArquivoNF a;
    a.emitente = QStringLiteral("00052998224725");
    a.modelo = 65;
    a.cStat = 101;
    a.xMotivo = QStringLiteral("Cancelamento de NF-e homologado");
    a.assinada = false;
    // Sem CNPJ da empresa a chave tem o CPF com zeros à esquerda, e o emitente
    // vem no XML como CPF (assinado depois da troca).
    QString xml = Xml(a);
    xml.replace(QStringLiteral("<CNPJ>00052998224725</CNPJ>"), QStringLiteral("<CPF>52998224725</CPF>"));
    // Assinado pelo emitente: o certificado de pessoa física com o mesmo CPF.
    xml = AssinaDeVerdade(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"),
                          TCertificadosTeste::Instancia().PFXPessoaFisica);
    ASSERT_FALSE(xml.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
    xml = ComRespostasAssinadas(xml);
    ASSERT_FALSE(xml.isEmpty());
    const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("cancelada.xml"), xml));
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Propria);
    EXPECT_EQ(r.Situacao, 4);
    EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral(" Está CANCELADA na SEFAZ.")));
    EXPECT_EQ(r.IDCliente, 1) << "NFC-e própria fica com o consumidor padrão";
    EXPECT_FALSE(r.ClienteNovo);
}

// A nota própria só entra com a assinatura que foi à SEFAZ: alterada depois
// de assinada, ou sem assinatura, é recusada sem gravar nada. A de terceiro
// (rascunho de devolução) não depende dela.
TEST_F(NFImportaXML, NotaPropriaAlteradaOuSemAssinaturaNaoEntra)
{
    TArquivoNF nfe;
    TArquivoNF nfce;
    nfce.modelo = 65;
    const QString assinada = Xml(nfe);
    ASSERT_FALSE(assinada.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
    ASSERT_TRUE(assinada.contains(QStringLiteral("<vNF>16.18</vNF>")));
    const struct {
        const char* caso;
        QString xml;
        QString nome;
    } casos[] = {
        {"total trocado depois de assinada",
         QString(assinada).replace(QStringLiteral("<vNF>16.18</vNF>"), QStringLiteral("<vNF>1.18</vNF>")),
         QStringLiteral("da NF-e")},
        {"sem assinatura", SemAssinatura(assinada), QStringLiteral("da NF-e")},
        {"NFC-e com o destinatário trocado",
         Xml(nfce).replace(QStringLiteral("Cliente da nota"), QStringLiteral("Outro cliente")),
         QStringLiteral("da NFC-e")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("alterada.xml"), c.xml));
        EXPECT_FALSE(r.Sucesso);
        const QRegularExpression frase(QStringLiteral("^A assinatura ") + c.nome +
                                       QStringLiteral(" não confere \\(.+\\): o arquivo não é o documento assinado "
                                                      "que foi à SEFAZ e não foi importado\\.$"));
        // sem a assinatura o arquivo já não segue o schema, que a exige: a
        // recusa vem da forma e diz o que falta
        if (std::string(c.caso) == "sem assinatura")
            EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("O arquivo não foi importado: o arquivo não segue o "
                                                             "schema oficial de <nfeProc>")) &&
                        r.Mensagem.contains(QStringLiteral("Signature")))
                << r.Mensagem.toStdString();
        else
            EXPECT_TRUE(frase.match(r.Mensagem).hasMatch()) << r.Mensagem.toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CPF = '52998224725'")), 0);

    // A de terceiro sem assinatura também não segue o schema (toda NF-e
    // verdadeira leva a assinatura do emitente): fica de fora dizendo o que
    // falta, sem rascunho; a assinada segue para o rascunho de devolução.
    TArquivoNF terceiro;
    terceiro.emitente = CnpjFornecedor;
    terceiro.assinada = false;
    const TRetornoImportNF semAssinatura = Importa(Arquivo(QStringLiteral("terceiro.xml"), Xml(terceiro)));
    EXPECT_FALSE(semAssinatura.Sucesso);
    // a NF-e (55) sem assinatura: o que falta é ela, sem o <infNFeSupl> da NFC-e
    EXPECT_TRUE(semAssinatura.Mensagem.contains(QStringLiteral("falta em <NFe> a assinatura (o elemento <Signature>)")) &&
                !semAssinatura.Mensagem.contains(QStringLiteral("infNFeSupl")))
        << semAssinatura.Mensagem.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
    terceiro.assinada = true;
    const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("terceiro.xml"), Xml(terceiro)));
    EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_FALSE(r.Propria);
}

// O arquivo com o nome do cancelamento só faz a nota entrar cancelada quando
// é mesmo o cancelamento registrado dela; qualquer outro fica de lado com o
// nome do arquivo e o motivo, e a nota entra autorizada com o protocolo da
// autorização.
TEST_F(NFImportaXML, ArquivoDoCancelamentoSoValeConferido)
{
    TArquivoNF a;
    // as respostas da SEFAZ assinadas pela autorizadora, como ela as devolve
    auto assinada = [](const QString& xml) { return ComRespostasAssinadas(xml); };
    const QString autorizada = assinada(Xml(a));
    ASSERT_FALSE(autorizada.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
    const QString chave = Chave(a);
    TArquivoNF cancelada = a;
    cancelada.cStat = 101;
    cancelada.xMotivo = QStringLiteral("Cancelamento de NF-e homologado");
    TArquivoNF outraVersao = cancelada;
    outraVersao.destDoc = QStringLiteral("<CPF>11144477735</CPF>");
    TArquivoNF outra = a;
    outra.numero = 121;
    auto evento = [&chave, assinada](int tpEvento, int cStat, const QString& deQuem = {}) {
        TEventoProcessadoTeste e;
        e.Sufixo = QStringLiteral("NFe");
        e.Chave = deQuem.isEmpty() ? chave : deQuem;
        e.PFX = TCertificadosTeste::Instancia().PFXSoSAN; // o certificado do emitente das notas
        e.tpEvento = tpEvento;
        e.cStat = cStat;
        e.xMotivo = cStat == 573 ? QStringLiteral("Rejeicao: Duplicidade de evento")
                                 : QStringLiteral("Evento registrado e vinculado a NF-e");
        return assinada(e.Xml());
    };
    QString adulterado = evento(110111, 135);
    adulterado.replace(QStringLiteral("Erro na digitacao"), QStringLiteral("Erro na digitacao feita"));
    const QString exportado = QStringLiteral("_cancelada.xml");
    const QString doEvento = QStringLiteral("-nfe-cancelada.xml");

    const struct {
        const char* caso;
        QString sufixo;
        QString arquivo;
        int situacao, cStat;
        QString motivo; // vazio: aceito
    } casos[] = {
        {"cancelada gravada pelo sistema", exportado, assinada(Xml(cancelada)), 4, 101, {}},
        {"cancelada ao lado do evento exportado", doEvento, assinada(Xml(cancelada)), 4, 101, {}},
        {"evento de cancelamento registrado", exportado, evento(110111, 135), 4, 135, {}},
        {"cancelamento fora de prazo", exportado, evento(110111, 155), 4, 155, {}},
        {"cancelamento por substituição", doEvento, evento(110112, 135), 4, 135, {}},
        {"cópia da autorização com o nome do cancelamento", exportado, autorizada, 2, 100,
         QStringLiteral("o protocolo do arquivo não é de cancelamento (cStat 100 - Autorizado o uso da NF-e)")},
        {"cancelamento de outra nota", exportado, evento(110111, 135, Chave(outra)), 2, 100,
         QStringLiteral("o evento é de outro documento (chave %1)").arg(Chave(outra))},
        {"cancelada de outra nota", doEvento, assinada(Xml(outra).replace(QStringLiteral("<cStat>100<"), QStringLiteral("<cStat>101<"))),
         2, 100, QStringLiteral("o arquivo é de outro documento (chave %1)").arg(Chave(outra))},
        {"evento recusado pela SEFAZ", exportado, evento(110111, 573), 2, 100,
         QStringLiteral("a SEFAZ não registrou o evento (cStat 573 - Rejeicao: Duplicidade de evento)")},
        {"carta de correção com o nome do cancelamento", exportado, evento(110110, 135), 2, 100,
         QStringLiteral("o evento 110110 não é de cancelamento (110111 ou 110112)")},
        {"assinatura adulterada", exportado, adulterado, 2, 100, QStringLiteral("a assinatura do evento não confere (")},
        {"outra versão assinada da nota", exportado, assinada(Xml(outraVersao)), 2, 100,
         QStringLiteral("é outra versão assinada desta NF-e, não a autorizada")},
        {"arquivo estragado", doEvento, autorizada.left(autorizada.size() / 2), 2, 100,
         QStringLiteral("não é um XML legível")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_FALSE(c.arquivo.isEmpty());
        const QString arquivo = Arquivo(chave + QStringLiteral("-nfe.xml"), autorizada);
        const QString nome = chave + c.sufixo;
        Arquivo(nome, c.arquivo);
        const TRetornoImportNF r = Importa(arquivo);
        ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(Conta(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(r.ID)), c.situacao);
        EXPECT_EQ(Conta(QStringLiteral("SELECT CSTAT FROM NF WHERE ID = %1").arg(r.ID)), c.cStat);
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(r.ID, nf);
        ASSERT_TRUE(nf);
        EXPECT_EQ(nf->GetNPROT(), QStringLiteral("135260000012345"));
        EXPECT_EQ(nf->GetXML_CANCELADO(), c.situacao == 4 ? c.arquivo : QString());
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(r.ID)), 2);
        // O cancelamento aceito está na lista dos eventos, como na estação que cancelou.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_EVENTOS WHERE ID_NF = %1 AND TIPO = 1 AND SEQUENCIA = 1 "
                                       "AND CSTAT = %2 AND XML IS NOT NULL")
                            .arg(r.ID)
                            .arg(c.cStat)),
                  c.situacao == 4 ? 1 : 0);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_EVENTOS WHERE ID_NF = %1").arg(r.ID)),
                  c.situacao == 4 ? 1 : 0);
        if (c.motivo.isEmpty()) {
            EXPECT_TRUE(r.Aviso.isEmpty()) << r.Aviso.toStdString();
            EXPECT_TRUE(r.Mensagem.endsWith(QStringLiteral(" Está CANCELADA na SEFAZ."))) << r.Mensagem.toStdString();
        } else {
            const QString aviso = QStringLiteral("O arquivo \"%1\" foi deixado de lado: %2").arg(nome, c.motivo);
            EXPECT_TRUE(r.Aviso.startsWith(aviso)) << r.Aviso.toStdString();
            EXPECT_TRUE(r.Aviso.endsWith(QStringLiteral(". A NF-e entrou como autorizada; confira a situação dela na "
                                                        "SEFAZ.")))
                << r.Aviso.toStdString();
            EXPECT_EQ(r.Mensagem, QStringLiteral("Nota PRÓPRIA recuperada: modelo 55, série 1, nº 120, 2 item(ns). ") +
                                      r.Aviso);
        }
        banco.Executa(QStringLiteral("DELETE FROM NF WHERE ID = %1").arg(r.ID));
        QFile::remove(pasta.Arquivo(nome));
    }
}

TEST_F(NFImportaXML, ArquivosRecusadosNaoGravamNada)
{
    TArquivoNF semProtocolo;
    semProtocolo.semProtocolo = true;
    TArquivoNF rejeitada;
    rejeitada.cStat = 302;
    rejeitada.xMotivo = QStringLiteral("Uso Denegado");
    const struct {
        QString arquivo;
        QString mensagem;
    } casos[] = {
        {pasta.Arquivo(QStringLiteral("nao_existe.xml")), QStringLiteral("Arquivo não encontrado.")},
        {Arquivo(QStringLiteral("sem_protocolo.xml"), Xml(semProtocolo)),
         QStringLiteral("XML sem protocolo de autorização (não foi transmitido ou é um rascunho).")},
        {Arquivo(QStringLiteral("denegada.xml"), Xml(rejeitada)),
         QStringLiteral("Situação 302 na SEFAZ: Uso Denegado. Só entram 100, 101, 120 e 150.")},
        {Arquivo(QStringLiteral("evento.xml"),
                 QStringLiteral("<procEventoNFe versao=\"1.00\"><evento><infEvento Id=\"ID1101113526\"/></evento>"
                                "</procEventoNFe>")),
         QStringLiteral("O arquivo não foi importado: o arquivo começa por <procEventoNFe> no namespace \"\", e não no "
                        "da NF-e/NFC-e (\"http://www.portalfiscal.inf.br/nfe\").")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        const TRetornoImportNF r = Importa(c.arquivo);
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.Mensagem, c.mensagem);
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Itens demais e números que não são números: recusados antes da leitura
// completa, com o campo, e nenhuma devolução é criada.
TEST_F(NFImportaXML, ItensDemaisENumerosForaDoLeiauteSaoRecusados)
{
    TArquivoNF muitos;
    muitos.emitente = CnpjFornecedor;
    for (int i = 1; i <= 991; ++i)
        muitos.itens += Item(i, QStringLiteral("C%1").arg(i), QStringLiteral("SEM GTIN"), QStringLiteral("ITEM"),
                             QStringLiteral("1.00"), QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
    TArquivoNF negativo;
    negativo.emitente = CnpjFornecedor;
    negativo.itens = Item(1, QStringLiteral("C1"), QStringLiteral("SEM GTIN"), QStringLiteral("ITEM"),
                          QStringLiteral("-5.00"), QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
    TArquivoNF grande;
    grande.emitente = CnpjFornecedor;
    const struct {
        QString arquivo;
        QString mensagem;   // o começo da recusa
    } casos[] = {
        {Arquivo(QStringLiteral("muitos.xml"), Xml(muitos)),
         QStringLiteral("O XML tem mais de 990 itens, o máximo de uma NF-e: não foi importado.")},
        {Arquivo(QStringLiteral("negativo.xml"), Xml(negativo)), QStringLiteral("O campo \"vUnCom\" traz \"-5.00\"")},
        {Arquivo(QStringLiteral("grande.xml"), Xml(grande) + QString(10 * 1024 * 1024, QLatin1Char(' '))),
         QStringLiteral("Não foi possível ler o XML: O arquivo tem mais de 10 MB")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        const TRetornoImportNF r = Importa(c.arquivo);
        EXPECT_FALSE(r.Sucesso);
        EXPECT_TRUE(r.Mensagem.startsWith(c.mensagem)) << r.Mensagem.toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE XPROD = 'ITEM'")), 0);
}

TEST_F(NFImportaXML, NotaDeTerceiroViraDevolucaoEASegundaReaproveitaOsProdutos)
{
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("40"));
    Config->LembraNFNumero(55, 40);
    TArquivoNF a;
    a.emitente = CnpjFornecedor;
    a.modelo = 65;
    const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("fornecedor.xml"), Xml(a)));
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_FALSE(r.Propria);
    EXPECT_EQ(r.Modelo, 55);
    EXPECT_EQ(r.Numero, 40);
    EXPECT_EQ(r.Situacao, 0);
    EXPECT_TRUE(r.ClienteNovo);
    EXPECT_GT(r.IDCliente, 1);
    EXPECT_TRUE(r.ReferenciaCriada);
    EXPECT_EQ(r.ProdutosNovos, 2);
    EXPECT_EQ(r.ProdutosAproveitados, 0);
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Devolução criada em RASCUNHO: modelo 55, série 1, nº 40, 2 item(ns) — "
                                                     "2 produto(s) novo(s) e 0 aproveitado(s) do cadastro.")));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(r.ID, nf);
    EXPECT_EQ(nf->GetMODELO(), 55);
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), CnpjFornecedor);
    EXPECT_EQ(nf->GetINFCPL(), QStringLiteral("DEVOLUCAO REFERENTE A NF 120, SERIE 1."));
    // Totais da devolução pelos itens: 15 + frete 1 + ST 0,18.
    EXPECT_EQ(nf->GetVNF(), Currency::DeBruto(161800));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_REF WHERE ID_NF = %1 AND TIPO = 1 AND CHAVE = '%2'").arg(r.ID).arg(Chave(a))), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(r.ID)), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CEAN = '' AND XPROD = 'CERVEJA LATA'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO WHERE CNPJ = '%1'").arg(CnpjFornecedor)), 2);

    // Outra nota do mesmo fornecedor: cliente e produtos reaproveitados.
    TArquivoNF b = a;
    b.numero = 121;
    const TRetornoImportNF r2 = Importa(Arquivo(QStringLiteral("fornecedor2.xml"), Xml(b)));
    ASSERT_TRUE(r2.Sucesso) << r2.Mensagem.toStdString();
    EXPECT_FALSE(r2.ClienteNovo);
    EXPECT_EQ(r2.IDCliente, r.IDCliente);
    EXPECT_EQ(r2.ProdutosNovos, 0);
    EXPECT_EQ(r2.ProdutosAproveitados, 2);
    EXPECT_EQ(r2.Numero, 41);
}

// O número sai do contador numa transação própria e fica anotado para esta
// estação até estar numa nota: a importação que falha deixa o contador um à
// frente, e a seguinte usa o número anotado (nenhum número se perde).
TEST_F(NFImportaXML, DevolucaoRecusadaNoMeioNaoPerdeONumero)
{
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("40"));
    Config->LembraNFNumero(55, 40);
    TArquivoNF a;
    a.emitente = CnpjFornecedor;
    // A referência à nota de origem é gravada depois dos itens: recusá-la
    // derruba a importação quando o número já foi reservado.
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR NF_REF BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"));
    const QString arquivo = Arquivo(QStringLiteral("fornecedor.xml"), Xml(a));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const TRetornoImportNF r = Importa(arquivo);
        EXPECT_FALSE(r.Sucesso);
        EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Falha ao gravar os itens da nota: "))) << r.Mensagem.toStdString();
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("41"));
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS")), 0);
    }

    // Sem a falha, o rascunho sai com o número anotado.
    banco.Executa(QStringLiteral("DROP TRIGGER T_TESTE"));
    const TRetornoImportNF r = Importa(arquivo);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_EQ(r.Numero, 40);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("41"));
}

TEST_F(NFImportaXML, VinculoDaEntradaDeEstoqueValeNaDevolucao)
{
    // As memórias do fornecedor são as mesmas da entrada de XML no estoque:
    // um código guardado lá (em minúsculas) casa o item aqui, e o vínculo
    // regravado mantém o fracionamento aprendido.
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("40"));
    Config->LembraNFNumero(55, 40);
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, ATIVO) "
                                 "VALUES (1, 1, 1, '900', 'CERVEJA DA CASA', 'UN', 5, TRUE)"));
    const int produto = int(banco.Inteiro(QStringLiteral("SELECT ID FROM PRODUTOS WHERE CPROD = '900'")));
    auto vinculos = NovoProdutoVinculoModel();
    ASSERT_TRUE(vinculos->grava(CnpjFornecedor, QStringLiteral("p1"), {}, QStringLiteral("Cerveja"), produto));
    ASSERT_TRUE(vinculos->gravaFator(CnpjFornecedor, QStringLiteral("P1"), Currency(12), QStringLiteral("CX"), Currency(120)));
    TArquivoNF a;
    a.emitente = CnpjFornecedor;
    const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("fornecedor.xml"), Xml(a)));
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_EQ(r.ProdutosAproveitados, 1);
    EXPECT_EQ(r.ProdutosNovos, 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1 AND NITEM = 1 AND ID_PRODUTO = %2")
                        .arg(r.ID)
                        .arg(produto)),
              1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO WHERE CNPJ = '%1'").arg(CnpjFornecedor)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO WHERE CPROD_EXT = 'P1' AND FATOR = 12 "
                                   "AND ID_PRODUTO = %1").arg(produto)),
              1);
}

} // namespace

// Entradas mutadas, com DTD, entidades, XInclude e schemaLocation que apontam
// para fora: nenhuma derruba a importação nem busca nada fora.
TEST_F(NFImportaXML, EntradasMutadasNaoDerrubamAImportacao)
{
    TArquivoNF a;
    a.emitente = CnpjFornecedor;
    const QString base = Xml(a);
    TVigiaBuscasDeFora vigia;
    ASSERT_TRUE(vigia.Ok());
    const QStringList extras =
        TrechosDeFora(vigia) + QStringList{QStringLiteral("</NFe>"), QStringLiteral("<det nItem=\"3\">")};
    std::mt19937 sorteio(20261215);
    QStringList entradas = DocumentosQueBuscamFora(base, vigia);
    ASSERT_FALSE(entradas.isEmpty());
    for (int i = 0; i < 200; ++i) entradas << MutarXml(base, extras, sorteio);
    for (const QString& x : entradas) {
        const TRetornoImportNF r = Importa(Arquivo(QStringLiteral("m.xml"), x));
        // uma aceita faz as seguintes de mesma chave serem recusadas pela chave
        if (!r.Sucesso) {
            EXPECT_FALSE(r.Mensagem.isEmpty());
        }
    }
    // nada de fora foi buscado: DTD, entidade, XInclude, schemaLocation
    EXPECT_EQ(vigia.Buscas(), 0) << vigia.Relato().toStdString();
}

}  // namespace nf_importa_xml_test
