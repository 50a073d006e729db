#pragma once
// Importação de MDF-e de arquivos XML: o manifesto que a própria empresa
// emitiu e que a SEFAZ autorizou (ou cancelou depois) volta para a tabela
// MDFE como está (mesma chave, série, número, protocolo e situação), com as
// linhas filhas: municípios de carregamento, UFs de percurso, condutores,
// reboques, municípios de descarga com as chaves, seguros com as averbações.
// Linha de grupo que não passa na crítica do leiaute fica de fora e é
// contada; o manifesto não é recusado por ela.
//
// Nada aqui mostra diálogo (fora os avisos da gravação do cabeçalho, do
// modelo de manifestos): o resultado de cada arquivo vai no registro.
#include <QDate>
#include <QString>
#include <memory>

// Resultado da importação de um arquivo.
struct TRetornoImportMDF {
    bool Sucesso = false;   // o manifesto foi importado
    bool Terceiro = false;  // o emitente do XML não é a empresa (ou não tem documento)
    int ID = 0;             // MDFE.ID criado
    int Modelo = 0;         // mod do XML
    int Serie = 0;
    int Numero = 0;         // nMDF
    QString Chave;          // chave tirada do Id do XML
    QDate DataEmissao;      // dia do dhEmi, no fuso do próprio XML
    int Situacao = 0;       // 2 autorizado ou 4 cancelado
    int CStat = 0;
    int Carregamentos = 0;  // linhas gravadas de cada grupo
    int Percursos = 0;
    int Condutores = 0;
    int Reboques = 0;
    int Descargas = 0;
    int Chaves = 0;
    int Seguros = 0;
    int Averbacoes = 0;
    int Rejeitados = 0;     // linhas de grupo deixadas de fora
    QString Aviso;          // o arquivo de cancelamento deixado de lado e por quê
    QString Mensagem;       // a linha mostrada ao usuário
};

class IMDFImportModel {
public:
    virtual ~IMDFImportModel() = default;
    // Zera o registro.
    virtual void limpaRetorno(TRetornoImportMDF& retorno) = 0;
    // Importa um arquivo; true quando o manifesto entrou. Recusa: a mensagem
    // no registro e false. O arquivo "<chave>-mdfe-cancelado.xml" na mesma
    // pasta faz o manifesto entrar cancelado, depois de conferidos a chave,
    // o evento, a situação e a assinatura.
    virtual bool importaArquivo(const QString& arquivo, TRetornoImportMDF& retorno) = 0;
};

std::shared_ptr<IMDFImportModel> NovoMDFImportModel();
