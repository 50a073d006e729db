#pragma once
// Operações da ponte sobre uma NF gravada e a ligação delas com o
// controlador de NF (IPonteNF).
class INF;
class TDoxNFe;
class TDoxNFeDANFeRL;
class TDoxNFeDANFCeFortesA4;
struct TRetornoNF;

#include <QString>

#include <exception>
#include <memory>

// Texto de uma exceção do motor fiscal ou do programa.
QString TextoExcecaoNF(const std::exception& e);

// A recusa de quem não pôde tomar a nota (uma operação com a sua
// TPosseNoProcesso dela), com o número: este mesmo programa a envia agora (o
// envio em segundo plano: aguardar a resposta), ou outra estação, outro
// programa desta ou um que parou no meio a tem (com a hora em que a posse de
// quem parou pode ser retomada).
QString TextoNFSendoEnviada(int idNF);

// A NF do ID; nula, com "NF não encontrada." na mensagem, quando não existe.
std::shared_ptr<INF> CarregaNF(int id, QString& mensagem);

// Componente da NF-e configurado para o modelo, sem gravar arquivos por
// conta própria (consultas, eventos, inutilizações e exportações). O token
// do CSRT como em ConfiguraNFe.
std::unique_ptr<TDoxNFe> NovoComponenteNF(int modelo, const QString* csrt = nullptr);

// Resposta do envio (protocolo do primeiro documento, senão a do lote).
void LeRetornoNF(TDoxNFe& nfe, TRetornoNF& retorno);
// Resultado depois de uma exceção do envio.
void FalhaTransmissaoNF(TDoxNFe* nfe, const std::exception& e, TRetornoNF& retorno);
// Depois de um resultado incerto, pergunta à SEFAZ pela chave e adota a
// autorização achada (só com o mesmo digest do documento enviado).
void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno);
// O mesmo conferindo também as versões que a NF do ID mandou (NF_ENVIOS):
// a autorização com o digest de qualquer uma delas é adotada, com o nfeProc
// montado do texto guardado.
void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno, int idNF);
// nfeProc (4.00) do NFe assinado com o protNFe como a SEFAZ o mandou.
QString MontaNFeProc(const QString& nfeAssinada, const QString& protNFe);
// Código numérico de 8 dígitos da chave tirado de uma fonte criptográfica,
// diferente do número e fora dos códigos proibidos.
int CodigoNumericoSorteado(int numero);

// A primeira chave de acesso válida dentro de um texto (entre palavras,
// colchetes...); vazia quando não há.
QString ProcuraChaveNoTexto(const QString& texto);
// Caminho do primeiro arquivo nome + sufixo na pasta dos XML (e subpastas);
// vazio sem pasta configurada ou sem o arquivo.
QString ProcuraArquivoXML(const QString& nome, const QString& sufixo);
// Vezes que ProcuraArquivoXML percorreu a pasta dos XML (no processo).
quint64 ProcurasNaPastaXML();
// Grava nos eventos da NF os cancelamentos e cartas de correção que a última
// consulta trouxe e a tabela não tem; devolve quantos entraram e conta em
// outros os eventos de outros tipos.
int RegistraEventosNF(TDoxNFe& nfe, int id, const QString& chave, int& outros, int tpAmb);

// Cria (ou esvazia) o arquivo e grava os bytes UTF-8 do texto; lança na falha.
void SalvaTextoEmArquivo(const QString& arquivo, const QString& texto);
// Parte de nome de arquivo tirada de uma chave ou de um id: sem o prefixo e
// só com letras e dígitos (nada de "/", ".." ou espaços vindos do XML).
QString NomeArquivoDaChave(const QString& id);

// Preparo das impressões em A4 (logo, margens e linha de crédito).
void ConfiguraDANFeA4(TDoxNFeDANFeRL& danfe);
// Pasta onde fica o PDF do DANFCe que não foi para uma impressora:
// "Documentos/DANFCe" na pasta do programa.
QString PastaDANFCe();
void ConfiguraDANFCeA4(TDoxNFeDANFCeFortesA4& danfce);

// A cópia de cada documento autorizado na pasta dos XML (o nfeProc do
// banco, "<chave>-nfe.xml") que falta ou ficou vazia é gravada de novo, até o
// disco; idNF 0: todas as NF autorizadas ou canceladas. Sem pasta
// configurada, nada. Devolve quantos arquivos gravou; erro do banco lança.
int RegravaXMLsAutorizadosNF(int idNF = 0);

// Registra a ponte para o controlador de NF.
void RegistraPonteNF();
