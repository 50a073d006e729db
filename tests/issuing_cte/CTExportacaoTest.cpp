// Exportação e impressão do CT-e pela ponte: o CT-e autorizado pela
// autorizadora falsa vira "<chave>-cte.xml" e o PDF do DACTE na pasta; o
// cancelado leva também "<chave>-cte-cancelado.xml"; o evento guardado vira o
// seu XML e o seu PDF; e as recusas não escrevem nada.
#include "tests/bridge/CTePonteApoio.h"

#include "bridge/QuorDoxCTe.h"
#include "issuing/cte/model.cte_evento.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace ct_exportacao_test {

namespace {

// Adds to the bridge fixture a way to get an authorised CT-e and to look at what an export left on
// disk. The tests go through dox as the program does, then compare file names and contents with
// what the database holds.
class CTExportacao : public CTePonteTeste {
protected:
    // CT-e transmitido e autorizado pela autorizadora falsa; devolve o ID.
    int Autorizado(QString& chave)
    {
        const int id = CTeCompleto();
        // The reply has to be queued before transmitting, because TransmiteCTe receives it during
        // the call. Status 100 makes the document authorised, and its key goes back to the caller
        // through the reference.
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
        TRetornoCT r;
        EXPECT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
        chave = r.Chave;
        return id;
    }
    QStringList Arquivos(const QString& caminho)
    {
        // Sorting by name makes the lists comparable whatever order the disk returns, and
        // QDir::Files leaves folders out.
        return QDir(caminho).entryList(QDir::Files, QDir::Name);
    }
    QByteArray Conteudo(const QString& arquivo)
    {
        QFile f(arquivo);
        // A file that cannot be opened gives an empty array, so a missing file shows up as a
        // failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Pasta(const QString& nome)
    {
        const QString p = pasta.Arquivo(nome);
        // The folder is created here because the export refuses one that does not exist. Using a
        // new name for each export keeps earlier files out of the list being checked.
        QDir().mkpath(p);
        return p;
    }
};

TEST_F(CTExportacao, AutorizadoECanceladoViramXmlEPdfNaPasta)
{
    QString chave;
    const int id = Autorizado(chave);
    ASSERT_EQ(chave.size(), 44);
    // Read only after the authorisation, so that the number and the XML compared below are those
    // of the stored document.
    const std::shared_ptr<ICT> ct = LeCTe(id);

    const QString destino = Pasta(QStringLiteral("exporta"));
    QString mensagem;
    ASSERT_TRUE(dox->ExportaCTe(id, destino, mensagem)) << mensagem.toStdString();
    EXPECT_EQ(mensagem, QStringLiteral("CT-e nº %1 exportado (XML e PDF) para:\r\n%2").arg(ct->GetNCT()).arg(destino));
    EXPECT_EQ(Arquivos(destino), (QStringList{chave + QStringLiteral("-cte.pdf"), chave + QStringLiteral("-cte.xml")}));
    // O XML é o guardado, byte a byte; o PDF é um PDF.
    EXPECT_EQ(Conteudo(destino + QStringLiteral("/") + chave + QStringLiteral("-cte.xml")), ct->GetXML().toUtf8());
    // Only the signature at the start is checked, since the PDF has no stored copy to be compared
    // with, unlike the XML.
    EXPECT_TRUE(Conteudo(destino + QStringLiteral("/") + chave + QStringLiteral("-cte.pdf")).startsWith("%PDF"));

    // Cancelado com o XML do cancelamento: os dois XML e o PDF.
    const QString cancelado = QStringLiteral("<procEventoCTe versao=\"4.00\"><cancelado/></procEventoCTe>");
    // The cancellation is set directly in the database: the export decides by what is stored, so
    // no cancellation has to be transmitted. The short XML is enough because it is expected to be
    // copied as it is.
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 4, XML_CANCELADO = '%1' WHERE ID = %2").arg(cancelado).arg(id));
    const QString destino2 = Pasta(QStringLiteral("exporta2"));
    ASSERT_TRUE(dox->ExportaCTe(id, destino2, mensagem)) << mensagem.toStdString();
    // In name order the hyphen of "-cte-cancelado" comes before the dot of "-cte.pdf", which
    // explains the order of this list.
    EXPECT_EQ(Arquivos(destino2), (QStringList{chave + QStringLiteral("-cte-cancelado.xml"),
                                               chave + QStringLiteral("-cte.pdf"), chave + QStringLiteral("-cte.xml")}));
    EXPECT_EQ(Conteudo(destino2 + QStringLiteral("/") + chave + QStringLiteral("-cte-cancelado.xml")), cancelado.toUtf8());

    // Exportar de novo na mesma pasta substitui os arquivos.
    ASSERT_TRUE(dox->ExportaCTe(id, destino2, mensagem)) << mensagem.toStdString();
    // Still three files: the second export reuses the same names and does not create numbered
    // copies.
    EXPECT_EQ(Arquivos(destino2).size(), 3);
}

TEST_F(CTExportacao, RecusasNaoEscrevemNada)
{
    // This CT-e was never transmitted and has no XML, so on its own it would already be refused.
    // The first two cases still get the folder messages, which shows that the folder is checked
    // before the document. The third shows that a missing CT-e has its own message.
    const int rascunho = CTeCompleto();
    const QString destino = Pasta(QStringLiteral("vazia"));
    const struct {
        int id;
        QString pasta;
        QString mensagem;
    } casos[] = {
        {rascunho, QStringLiteral("  "), QStringLiteral("Escolha a pasta para onde exportar o CT-e.")},
        {rascunho, destino + QStringLiteral("/nao-existe"),
         QStringLiteral("A pasta escolhida não existe: ") + destino + QStringLiteral("/nao-existe")},
        {rascunho + 1000, destino, QStringLiteral("CT-e não encontrado.")},
        {rascunho, destino,
         QStringLiteral("Este CT-e não tem o XML guardado, e é ele que vai exportado.\r\nRode o Consultar no CT-e: ele "
                        "recupera o arquivo.")},
    };
    for (const auto& c : casos) {
        QString mensagem;
        EXPECT_FALSE(dox->ExportaCTe(c.id, c.pasta, mensagem));
        EXPECT_EQ(mensagem, c.mensagem);
    }
    // The folder exists and was the target of two of the refusals, so an empty list proves that no
    // partial file was left behind.
    EXPECT_TRUE(Arquivos(destino).isEmpty());

    // Sem XML só o rascunho tem pré-visualização: o rejeitado é recusado.
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 3 WHERE ID = %1").arg(rascunho));
    QString mensagem;
    // A draft may be printed as a preview without XML, but situation 3 may not, so changing only
    // the situation is enough to get the refusal.
    EXPECT_FALSE(dox->ImprimeCTe(rascunho, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Este CT-e não tem documento para imprimir."));
}

// O evento guardado: "<Id>-procEventoCTe.xml" (ou "evento-<linha>" sem Id), o
// CT-e cancelado só no evento de cancelamento, e o PDF do evento.
TEST_F(CTExportacao, EventoGuardadoViraXmlEPdf)
{
    QString chave;
    const int id = Autorizado(chave);
    const QString cancelado = QStringLiteral("<procEventoCTe versao=\"4.00\"><cancelado/></procEventoCTe>");
    // The cancelled XML is stored on the CT-e before either event is exported. That way its
    // absence from the letter's folder is due to the event type and not to missing data.
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 4, XML_CANCELADO = '%1' WHERE ID = %2").arg(cancelado).arg(id));
    const QString cnpj = Tools->LimpaDoc(Config->GetCNPJ());
    // Builds a processed event around the given detail. The single arg call with several texts
    // replaces the places in one pass, so a percent sign in the detail would not be taken for
    // another place, and %3 and %4 are filled wherever they appear. With no id the whole Id
    // attribute is left out, and not written as an empty one.
    const auto evento = [&](const QString& idEvento, int tipo, const QString& detalhe) {
        return QStringLiteral("<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
                              "<eventoCTe versao=\"4.00\"><infEvento%1><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                              "<CNPJ>%2</CNPJ><chCTe>%3</chCTe><dhEvento>2026-12-13T10:00:00-03:00</dhEvento>"
                              "<tpEvento>%4</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\">%5"
                              "</detEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento>"
                              "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
                              "<xMotivo>Evento registrado</xMotivo><chCTe>%3</chCTe><tpEvento>%4</tpEvento>"
                              "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-13T10:00:05-03:00</dhRegEvento>"
                              "<nProt>135260000000099</nProt></infEvento></retEventoCTe></procEventoCTe>")
            .arg(idEvento.isEmpty() ? QString() : QStringLiteral(" Id=\"%1\"").arg(idEvento), cnpj, chave,
                 tipo == 1 ? QStringLiteral("110111") : QStringLiteral("110110"), detalhe);
    };
    // The id is "ID", the event code, the 44-character key and a three-digit sequence: 2 + 6 + 44
    // + 3 = 55 characters.
    const QString idCanc = QStringLiteral("ID110111") + chave + QStringLiteral("001");
    const QString xmlCanc = evento(idCanc, 1,
                                   QStringLiteral("<evCancCTe><descEvento>Cancelamento</descEvento><nProt>"
                                                  "135260000000001</nProt><xJust>Erro nos dados do conhecimento"
                                                  "</xJust></evCancCTe>"));
    const QString xmlCarta = evento(QString(), 2,
                                    QStringLiteral("<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao>"
                                                   "<grupoAlterado>ide</grupoAlterado><campoAlterado>xObs"
                                                   "</campoAlterado><valorAlterado>TEXTO</valorAlterado>"
                                                   "</infCorrecao><xCondUso>x</xCondUso></evCCeCTe>"));
    auto eventos = NovoCTEventoModel();
    ASSERT_TRUE(eventos->adiciona(id, 1, 1, QDateTime(), 2, chave, QStringLiteral("Cancelamento"),
                                  QStringLiteral("135260000000099"), 135, QStringLiteral("Evento registrado"), xmlCanc));
    ASSERT_TRUE(eventos->adiciona(id, 2, 1, QDateTime(), 2, chave, QStringLiteral("Carta de Correcao"),
                                  QStringLiteral("135260000000098"), 135, QStringLiteral("Evento registrado"), xmlCarta));
    // The export takes the id of the event row, so it is looked up by type after both events are
    // written.
    const int idEvCanc = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM CTE_EVENTOS WHERE TIPO = 1")));
    const int idEvCarta = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM CTE_EVENTOS WHERE TIPO = 2")));

    const QString destino = Pasta(QStringLiteral("eventos"));
    QString mensagem;
    // The third argument matches the TIPO of the row, 1 for the cancellation and 2 for the letter,
    // and the cancelled CT-e goes along only with the first.
    ASSERT_TRUE(dox->ExportaEventoCTe(id, idEvCanc, 1, destino, mensagem)) << mensagem.toStdString();
    EXPECT_EQ(mensagem, QStringLiteral("Evento exportado (XML e PDF) para:\r\n") + destino);
    // The file name is the Id without its two leading letters.
    const QString base = QStringLiteral("110111") + chave + QStringLiteral("001");
    EXPECT_EQ(Arquivos(destino), (QStringList{base + QStringLiteral("-procEventoCTe.pdf"),
                                              base + QStringLiteral("-procEventoCTe.xml"),
                                              chave + QStringLiteral("-cte-cancelado.xml")}));
    EXPECT_EQ(Conteudo(destino + QStringLiteral("/") + base + QStringLiteral("-procEventoCTe.xml")), xmlCanc.toUtf8());

    // A carta sem Id: o nome vem da linha, e o CT-e cancelado não vai junto.
    const QString destino2 = Pasta(QStringLiteral("carta"));
    ASSERT_TRUE(dox->ExportaEventoCTe(id, idEvCarta, 2, destino2, mensagem)) << mensagem.toStdString();
    // Without an Id in the XML, the row number keeps names distinct between events of the same
    // CT-e.
    const QString nome = QStringLiteral("evento-%1").arg(idEvCarta);
    EXPECT_EQ(Arquivos(destino2), (QStringList{nome + QStringLiteral("-procEventoCTe.pdf"),
                                               nome + QStringLiteral("-procEventoCTe.xml")}));

    // Evento sem XML guardado.
    banco.Executa(QStringLiteral("UPDATE CTE_EVENTOS SET XML = NULL WHERE ID = %1").arg(idEvCarta));
    // The same call worked just before with the same folder, so the stored XML is read again at
    // each export. Once it is NULL there is nothing to generate, not even the PDF.
    EXPECT_FALSE(dox->ExportaEventoCTe(id, idEvCarta, 2, destino2, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar."));
}

} // namespace

}  // namespace ct_exportacao_test
